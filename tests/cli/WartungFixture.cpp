#include "WartungFixture.h"

#include "platform/TextRules.h"
#include "support/FileContents.h"
#include "support/FirebirdTestDatabase.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char **environ;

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

namespace {

std::atomic<int> g_calls {0};

} // namespace

std::string WartungRun::command(const std::string &arguments, const std::string &input,
                                const std::string &environment, std::string &out, std::string &err,
                                bool closedInput) const
{
    const std::string call = std::to_string(++g_calls);
    m_calls.Write("stdin" + call + ".txt", input);
    out = m_calls.File("stdout" + call + ".txt");
    err = m_calls.File("stderr" + call + ".txt");
    return environment + " " + std::string(WARTUNG_PROGRAM) + " --einstellungen '"
           + m_settingsFolder + "' " + arguments
           + (closedInput ? std::string(" <&-")
                          : " < '" + m_calls.File("stdin" + call + ".txt") + "'")
           + " 2> '" + err + "'";
}

WartungRun::Result WartungRun::run(const std::string &command, const std::string &err) const
{
    Result result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer {};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.out.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadWholeFile(err);
    return result;
}

WartungRun::Result WartungRun::Run(const std::string &arguments, const std::string &input,
                                   const std::string &environment) const
{
    std::string out;
    std::string err;
    const std::string shell = command(arguments, input, environment, out, err);
    return run(shell, err);
}

WartungRun::Result WartungRun::RunWithoutInput(const std::string &arguments) const
{
    std::string out;
    std::string err;
    const std::string shell = command(arguments, {}, {}, out, err, true);
    return run(shell, err);
}

WartungRun::Started WartungRun::Start(const std::string &arguments) const
{
    Started started;
    const std::string shell = "exec " + command(arguments, {}, {}, started.out, started.err)
                              + " > '" + started.out + "'";
    const char *argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
    if (::posix_spawn(&started.pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ)
        != 0)
        started.pid = -1;
    return started;
}

WartungRun::Result WartungRun::Finish(const Started &started) const
{
    Result result;
    int status = 0;
    while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) { }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWholeFile(started.out);
    result.err = ReadWholeFile(started.err);
    return result;
}

std::vector<std::string> TabSeparatedCells(const std::string &line)
{
    return platform::SplitFields(line, '\t');
}
