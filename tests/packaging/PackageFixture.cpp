#include "packaging/PackageFixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace packaging_test {

CommandResult RunCommand(const std::string &command)
{
    CommandResult result;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), read);
    result.status = ::pclose(pipe);
    return result;
}

void Package::SetUpTestSuite()
{
    if (s_folder)
        return;
    s_folder = std::make_unique<TempFolder>();
    const std::string binary = std::getenv("WK_BINARY_DIR");
    const auto built
        = RunCommand("cd '" + binary + "' && cpack -G DEB -B '" + s_folder->Folder() + "out'");
    ASSERT_EQ(built.status, 0) << built.output;
    for (const auto &entry : std::filesystem::directory_iterator(s_folder->Path() / "out"))
        if (entry.path().extension() == ".deb")
            s_deb = entry.path().string();
    ASSERT_FALSE(s_deb.empty()) << built.output;
    const auto extracted = RunCommand("dpkg-deb -x '" + s_deb + "' '" + Root() + "'");
    ASSERT_EQ(extracted.status, 0) << extracted.output;
}

void Package::SetUp()
{
    ASSERT_FALSE(s_deb.empty()) << "the package was not built";
}

std::string Package::Root()
{
    return s_folder->Folder() + "root";
}

std::string Package::Field(const std::string &name)
{
    return RunCommand("dpkg-deb -f '" + s_deb + "' " + name).output;
}

} // namespace packaging_test
