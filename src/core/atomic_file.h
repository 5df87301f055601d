// Replaces a file's content so that a crash at any moment leaves either the old or
// the new content: the bytes go to a temporary file beside it (readable by the
// user only), are flushed to disk, and the temporary file is renamed over it.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace qv {

// The final step; tests replace it to simulate a failing rename.
using RenameStep = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Raises std::runtime_error with the reason; the temporary file is removed then.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const RenameStep& rename = {});

} // namespace qv
