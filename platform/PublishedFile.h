#pragma once

#include <string>

namespace platform {

// Files that other programs read while they change (metrics for a monitoring agent, a history):
// written with exactly the given permission bits, whatever the umask, since they hold no secret.

// Replaces the file's whole content in one step: the bytes go into a temporary file beside it
// ("<path>.<process number>.neu"), reach the disk, and the temporary file is renamed over the
// target, so a reader sees the old file or the whole new one. On failure the target is unchanged,
// no temporary file stays, and the result is false with a German reason in `error`.
bool PublishFile(const std::string &path, const std::string &bytes, unsigned mode,
                 std::string &error);

// Appends the bytes at the end of the file in one write, creating it with the mode when it is
// missing. False with a German reason in `error`.
bool AppendToFile(const std::string &path, const std::string &bytes, unsigned mode,
                  std::string &error);

} // namespace platform
