// The 14 sounds built into the program (Qt resources under ":/sounds/"), found
// by the resource form of a file name, as content scripts expect.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The bytes of a built-in sound by its resource identifier (SoundResourceId), nothing for another id.
std::optional<std::string> BuiltInSoundData(int resourceId);

} // namespace qv
