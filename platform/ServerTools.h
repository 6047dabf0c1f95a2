#pragma once

// File names of the server's console tools inside the tools folder. Distribution packages on Linux
// install them without extension; a Windows build names them gfix.exe and gbak.exe.
namespace platform {

inline constexpr const char *kGfixFileName = "gfix";
inline constexpr const char *kGbakFileName = "gbak";

} // namespace platform
