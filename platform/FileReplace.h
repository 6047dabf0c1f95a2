#pragma once

#include <string>

namespace platform {

// Replaces a file's whole content so that no reader ever sees a half-written file: the bytes go
// into a temporary file in the same folder, reach the disk, and the temporary file is then renamed
// over the target. An existing file keeps its owner, group and mode; a symbolic link keeps pointing
// at the file it names, which is the one replaced. Where the new file could not have the old one's
// owner, group and mode (a file shared through its group and written by another member), or the
// folder does not let the user make a file, the file is written in place instead: the room it needs
// is taken before any byte changes, and the old content is put back should the write fail. On
// failure the old file is left as it was, no temporary file stays, and the result is false with a
// German description of the reason in `error`.
bool ReplaceFileContents(const std::string &path, const std::string &bytes, std::string &error);

// A German description of an operating-system error number, for messages shown to the user.
std::string DescribeSystemError(int errorNumber);

} // namespace platform
