// The language of the user's locale as a two-letter code.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The two-letter language code of a locale name such as "de_DE.UTF-8"; "en" for
// the C/POSIX locale and for names that carry no language.
std::string languageCodeOfLocale(std::string_view localeName);

// The language of the user's locale (LC_ALL, LC_MESSAGES, LANG), "en" when none.
std::string systemLanguage();

} // namespace qv
