// One table of names a hostile service, script or archive may send where a
// file below some folder is meant. Every place that turns an outside name into
// a path runs this table, so they all refuse the same names.
#pragma once

#include <string>
#include <vector>

namespace qv::test {

struct HostileName {
    std::string name;
    const char* why;
};

inline const std::vector<HostileName>& hostileNames()
{
    static const std::vector<HostileName> names = {
        {"", "empty"},
        {".", "only a dot"},
        {"./", "nothing left"},
        {"//", "only separators"},
        {"..", "parent"},
        {"../escape.txt", "climbs out"},
        {"..\\escape.txt", "climbs out with a backslash"},
        {"a/../../escape.txt", "climbs out from inside"},
        {"a\\..\\..\\escape.txt", "climbs out from inside with backslashes"},
        {"a/..", "ends in a parent"},
        {"/etc/passwd", "absolute"},
        {"\\etc\\passwd", "absolute with a backslash"},
        {"\\\\server\\share\\x", "network path"},
        {"C:escape.txt", "drive letter"},
        {"C:\\escape.txt", "drive and root"},
        {"c:/escape.txt", "drive with a slash"},
        {"a:b", "stream name"},
        {std::string("a\0b", 3), "NUL inside"},
        {"a\nb", "line break"},
        {"a\x7f", "DEL"},
        {std::string(256, 'a'), "element too long"},
        {std::string(1025, 'a'), "path too long"},
    };
    return names;
}

} // namespace qv::test
