// Helpers that connect the program to the system: the web browser, the system
// language, hot-key modifiers, HTML as plain text, the numbers of built-in
// resources and the paths of compiled scripts.
#pragma once

#include "platform/launch.h"

#include <QtCore/qnamespace.h>

#include <string>
#include <string_view>

namespace qv {

// Opens a web address in the user's browser. Only http and https addresses are
// handed over, as one argument and never through a shell. Returns true when the
// browser was asked to open it and `direct` is false; a direct open reports false
// whatever happened, as callers of the direct form expect. opener stands in for
// the desktop where something else should open the address.
bool LaunchURL(const std::string& url, bool direct, const UrlOpener& opener = openOnDesktop);

// The two-letter code of the user's language; "en" when the system gives none.
std::string GetSystemLanguage();

// The modifier bits of a system-wide hot key: Alt 1, Ctrl 2, Shift 4.
int ShiftToHotKeyMods(Qt::KeyboardModifiers shift);

// The plain text of an HTML fragment: tags dropped, blocks and <br> as line
// breaks (CR LF), entities decoded, runs of up to four line breaks made one.
std::string HTMLToTXT(std::string_view html);

// The index of the '>' that ends an HTML tag whose name ends at `from`, quoted
// attribute values (which may hold '>') skipped; npos when the text ends first.
std::size_t HtmlTagEnd(std::string_view html, std::size_t from);

// 1235..1248 for the names of the 14 built-in sounds ("CLICK_OGG"), else 0.
int SoundResourceId(std::string_view resourceName);
// 11235..11307 for the names of the 73 built-in card images, else 0.
int CardResourceId(std::string_view resourceName);

// The path of a compiled script: folder + "/" + name with "\" read as "/" and
// the extension (when there is one) replaced by ".qvs"; the folders on the way
// are created. Names come from the network: one the rule for outside names
// refuses gives "" and nothing is created.
std::string PrepareScriptFile(const std::string& folder, std::string_view name);

} // namespace qv
