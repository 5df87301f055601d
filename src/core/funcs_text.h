// Text helpers every subsystem calls: trimming and case, splitting and joining,
// transliteration, names derived from captions and files, length-prefixed texts in
// streams. Texts are UTF-8 in std::string.
#pragma once

#include "core/glob.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace qv {

// Without leading and trailing characters of codes up to 32.
std::string Trim(std::string_view s);
// ASCII letters only; other bytes (UTF-8 sequences included) stay as they are, so
// names compare the same way everywhere.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);
// Where `from` next occurs in `s` at or after `pos`, or npos: linear in the
// worst case, however closely a long `from` nearly matches.
std::size_t FindFrom(std::string_view s, std::string_view from, std::size_t pos);
// `s` with every `from` replaced by `to`, scanning from the left.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// `text` with its "%d" marks replaced by the numbers in order (a language text's
// "%d of %d"); marks beyond the numbers stay, numbers beyond the marks are left out.
std::string FormatNumbers(std::string text, std::initializer_list<std::int64_t> numbers);

// Cuts `s` at every `separator`. An empty `s` or a negative limit gives no element;
// an empty separator gives [s]. With limit > 0 the last element takes the whole
// rest. A separator at the end adds no empty element; one at the start adds one.
// The scan stops at a zero character.
TStringArray Explode(std::string_view separator, std::string_view s, int limit = 0);
// The pieces Explode would give, each handed to `piece` in turn without being
// built; the scan stops early when `piece` answers false.
void ExplodeEach(std::string_view separator, std::string_view s, int limit,
                 const std::function<bool(std::string_view)>& piece);
// The pieces joined with `glue` between them.
std::string implode(std::string_view glue, const TStringArray& pieces);
// True when the trimmed text equals some trimmed element, ignoring case.
bool InArray(std::string_view text, const TStringArray& arr);

// Russian letters replaced by Latin ones (ё "yo", щ "shch", both signs "'");
// everything else kept.
std::string TranslitText(std::string_view s);
// The display name of a user: the nick, else first and last name joined by a
// blank, else `defaultName`. `transliterate` says whether Cyrillic is written in
// Latin letters (the caller decides from the settings and the language).
std::string ComposeUserName(std::string_view nick, std::string_view first, std::string_view last,
                            std::string_view defaultName, bool transliterate);

// Without the invisible marks that reorder text for display (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069): a name from outside holding them
// would be shown in another order than it is spoken, or hide what follows it.
std::string StripBidiControls(std::string_view s);

// True when the lower-cased trimmed text is not empty and holds only 0-9, a-z, "_".
bool IsIdentName(std::string_view s);
// Every run of underscores becomes one.
std::string CollapseUnderscores(std::string_view s);
// The shape of a date or time text: digits become "c"; at most 10 characters.
std::string DigitShape(std::string_view s);
// The name of a script control made from its caption.
std::string ControlNameOf(std::string_view caption);
// The language key of a caption (the part before "~" when it has one).
std::string CaptionKeyOf(std::string_view caption);
// "click.ogg" gives "CLICK_OGG"; folders are joined by "_" too.
std::string ResourceNameOf(std::string_view fileName);
// node@domain, or the node alone when the domain is empty.
std::string MakeJID(std::string_view node, std::string_view domain);

// A 32-bit little-endian byte count, then the bytes.
void WriteStrToStream(std::ostream& stream, std::string_view s);
// The text written by WriteStrToStream; throws std::runtime_error when the stream
// ends early. A huge count cannot make it reserve memory the stream does not hold.
std::string ReadStrFromStream(std::istream& stream);

} // namespace qv
