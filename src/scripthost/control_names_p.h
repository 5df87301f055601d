// Not part of the script host's API: the name and caption helpers the controls
// use. FIXME: the application core's text helpers carry the same rules; switch
// to them once they are in.
#pragma once

#include <string>
#include <string_view>

namespace qv::controls_p {

// Russian letters to Latin; every other character is kept.
std::string TranslitText(std::string_view s);
// The component name of a control from its name-and-caption text.
std::string ControlNameOf(std::string_view caption);
// The language key of a caption: the part before "~" when there is one.
std::string CaptionKeyOf(std::string_view caption);
// Non-empty and only 0-9, a-z and "_" after lower-casing and trimming.
bool IsIdentName(std::string_view s);
// Every digit as "c", other characters kept, at most 10 characters.
std::string DigitShape(std::string_view s);
// ".", "/" and "\" as "_", upper-cased: "cards/a.bmp" gives "CARDS_A_BMP".
std::string ResourceNameOf(std::string_view fileName);

} // namespace qv::controls_p
