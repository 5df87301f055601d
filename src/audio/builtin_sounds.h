// The 14 sounds built into the program (Qt resources under ":/sounds/"), found
// by the resource form of a file name, as content scripts expect.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Every ".", "/" and "\" replaced by "_", then upper-cased: "click.ogg" gives "CLICK_OGG".
std::string ResourceNameOf(std::string_view fileName);

// 1235 to 1248 for the built-in sounds, 0 for any other name (exact comparison).
int SoundResourceId(std::string_view resourceName);

// The bytes of a built-in sound by its resource identifier, nothing for another id.
std::optional<std::string> BuiltInSoundData(int resourceId);

} // namespace qv
