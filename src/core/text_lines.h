// Lines of a text as string lists read them: a line ends at CR, LF or CR LF, and a
// final line break adds no empty line.
#pragma once

#include <string_view>
#include <vector>

namespace qv {

// The lines point into `text`, which must outlive them.
std::vector<std::string_view> SplitTextLines(std::string_view text);

} // namespace qv
