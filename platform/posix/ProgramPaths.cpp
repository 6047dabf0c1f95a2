#include "platform/ProgramPaths.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {
namespace {

std::string withSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

ProgramPaths readProcessPaths()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    ProgramPaths paths;
    if (!error) {
        paths.programFolder = withSeparator(executable.parent_path().string());
        paths.executableName = executable.stem().string();
    } else {
        paths.programFolder = "./";
        paths.executableName = "wartungskonsole";
    }
    const std::filesystem::path current = std::filesystem::current_path(error);
    paths.workingFolder = error ? std::string("./") : withSeparator(current.string());
    return paths;
}

std::optional<ProgramPaths> &storedPaths()
{
    static std::optional<ProgramPaths> paths;
    return paths;
}

} // namespace

const ProgramPaths &CurrentProgramPaths()
{
    auto &paths = storedPaths();
    if (!paths)
        paths = readProcessPaths();
    return *paths;
}

void ShareSettingsOfProgram(const std::string &executableName)
{
    ProgramPaths paths = CurrentProgramPaths();
    paths.executableName = executableName;
    storedPaths() = paths;
}

void SetProgramPathsForTesting(const ProgramPaths &paths)
{
    storedPaths() = paths;
}

char NativeSeparator()
{
    return '/';
}

} // namespace platform
