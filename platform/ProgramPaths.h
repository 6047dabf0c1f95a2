#pragma once

#include <string>

// Where the program lives and works. Every part that needs the program folder, the working folder
// or the executable's name asks here, so that suites can move the whole program into a temporary
// folder.
namespace platform {

struct ProgramPaths
{
    std::string programFolder; // folder of the executable, with a trailing separator
    std::string workingFolder; // current folder at start, with a trailing separator
    std::string executableName; // file name of the executable without folder and extension
};

// The paths of this process, read once; or the ones a test has set.
const ProgramPaths &CurrentProgramPaths();

// Lets a companion program share the settings of the program it belongs to: from now on the paths
// name that program's executable (in this program's folder), so its program INI file is used.
void ShareSettingsOfProgram(const std::string &executableName);

// Replaces the paths for the rest of the process (tests only).
void SetProgramPathsForTesting(const ProgramPaths &paths);

// The native folder separator of this platform.
char NativeSeparator();

} // namespace platform
