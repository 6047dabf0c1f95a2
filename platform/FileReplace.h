#pragma once

#include <string>

namespace platform {

// Replaces a file's whole content so that no reader ever sees a half-written file: the bytes go
// into a temporary file in the same folder, reach the disk, and the temporary file is then renamed
// over the target. An existing file keeps its permission bits; a symbolic link keeps pointing at
// the file it names, which is the one replaced. On failure the old file is left untouched, the
// temporary file is removed, and the result is false with a German description of the reason in
// `error`.
bool ReplaceFileContents(const std::string &path, const std::string &bytes, std::string &error);

// A German description of an operating-system error number, for messages shown to the user.
std::string DescribeSystemError(int errorNumber);

} // namespace platform
