// The output devices' names as the helper program qv-audio-devices lists
// them, so that a list shown before the first sound does not load the sound
// system into qv.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv::audio {

// Runs the helper at `program` and returns the names it printed; nothing when
// it cannot be started, fails, or takes longer than `timeoutMs` (it is then
// ended): the caller lists the devices itself.
std::optional<std::vector<std::string>> helperDeviceList(const std::string& program, int timeoutMs = 5000);

} // namespace qv::audio
