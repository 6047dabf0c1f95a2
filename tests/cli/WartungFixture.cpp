#include "WartungFixture.h"

#include "support/FirebirdTestDatabase.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

WartungRun::WartungRun(bool isVersion7)
{
    firebird_test::GiveToServer(m_folder.Path().string());
    m_folder.Write(
        "Setting.Ini",
        "[INI-DATEI]\nGlobal=.\n\n[interbase]\nPath=/usr/bin/\nOutputText=" + m_folder.Folder()
            + "Output.Txt\nTempPath=" + m_folder.Folder() + "\nBackupPath=" + m_folder.Folder()
            + "sicherung/\nisVersion7=" + (isVersion7 ? "True" : "False")
            + "\nAdminUser=SYSDBA\nAdminPassword=" + firebird_test::SysdbaPassword() + "\n");
    m_folder.Write("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=False\n");
}

void WartungRun::UseToolsFolder(const std::string &tools) const
{
    std::string settings = m_folder.Read("Setting.Ini");
    const size_t at = settings.find("\nPath=") + 1;
    settings.replace(at, settings.find('\n', at) - at, "Path=" + tools);
    m_folder.Write("Setting.Ini", settings);
}

std::string WartungRun::UseToolsWith(const std::string &name, const std::string &scriptedTool,
                                     const std::string &script) const
{
    const std::string tools = m_folder.Folder() + name;
    std::filesystem::remove_all(tools);
    std::filesystem::create_directories(tools);
    for (const std::string tool : {"gfix", "gbak"}) {
        if (tool != scriptedTool) {
            std::filesystem::create_symlink("/usr/bin/" + tool, tools + tool);
            continue;
        }
        m_folder.Write(name + tool, script);
        std::filesystem::permissions(tools + tool, std::filesystem::perms::owner_all);
    }
    UseToolsFolder(tools);
    return tools;
}

WartungRun::Result WartungRun::Run(const std::string &arguments, const std::string &input,
                                   const std::string &environment) const
{
    m_folder.Write("stdin.txt", input);
    const std::string command = environment + " " + std::string(WARTUNG_PROGRAM)
                                + " --einstellungen '" + m_folder.Folder() + "' " + arguments
                                + " < '" + m_folder.File("stdin.txt") + "' 2> '"
                                + m_folder.File("stderr.txt") + "'";
    Result result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.out.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = m_folder.Read("stderr.txt");
    return result;
}

std::vector<std::string> TabSeparatedCells(const std::string &line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    return cells;
}
