#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

struct CommandResult
{
    int status = -1;
    std::string output;
};

CommandResult run(const std::string &command)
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

// Builds the Debian package once for all tests of this suite.
class Package : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder;
        const std::string binary = std::getenv("WK_BINARY_DIR");
        const auto built
            = run("cd '" + binary + "' && cpack -G DEB -B '" + s_folder->Folder() + "out'");
        ASSERT_EQ(built.status, 0) << built.output;
        for (const auto &entry : std::filesystem::directory_iterator(s_folder->Path() / "out"))
            if (entry.path().extension() == ".deb")
                s_deb = entry.path().string();
        ASSERT_FALSE(s_deb.empty()) << built.output;
        const auto extracted = run("dpkg-deb -x '" + s_deb + "' '" + root() + "'");
        ASSERT_EQ(extracted.status, 0) << extracted.output;
    }
    static void TearDownTestSuite() { delete s_folder; }

    static std::string root() { return s_folder->Folder() + "root"; }
    static std::string field(const std::string &name)
    {
        return run("dpkg-deb -f '" + s_deb + "' " + name).output;
    }

    static inline TempFolder *s_folder = nullptr;
    static inline std::string s_deb;
};

TEST_F(Package, InstallsProgramsSettingsAndDesktopIntegrationUnderUsr)
{
    const char *files[] = {
        "/usr/bin/wartungskonsole",
        "/usr/bin/wartung",
        "/usr/lib/wartungskonsole/wartungskonsole",
        "/usr/lib/wartungskonsole/wartung",
        "/usr/lib/wartungskonsole/Setting.Ini",
        "/usr/lib/wartungskonsole/wartungskonsole.ini",
        "/usr/share/applications/wartungskonsole.desktop",
        "/usr/share/metainfo/wartungskonsole.metainfo.xml",
        "/usr/share/icons/hicolor/scalable/apps/wartungskonsole.svg",
        "/usr/share/man/man1/wartung.1",
        "/usr/lib/systemd/system/wartung-sicherung.service",
        "/usr/lib/systemd/system/wartung-sicherung.timer",
        "/usr/lib/systemd/system/wartung-logpruefung.service",
        "/usr/lib/systemd/system/wartung-logpruefung.timer",
        "/etc/default/wartungskonsole",
    };
    for (const char *file : files)
        EXPECT_TRUE(std::filesystem::exists(root() + file)) << file;
    EXPECT_TRUE(std::filesystem::is_symlink(root() + "/usr/bin/wartung"));
}

TEST_F(Package, DeclaresItsDependencies)
{
    const std::string depends = field("Depends");
    EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libfbclient2"), std::string::npos) << depends;
    EXPECT_NE(field("Recommends").find("firebird3.0-utils"), std::string::npos);
    // apt resolves every dependency on this Debian 12 system.
    const auto simulated = run("apt-get install -s -q '" + s_deb + "'");
    EXPECT_EQ(simulated.status, 0) << simulated.output;
}

TEST_F(Package, DesktopEntryAndMetadataValidate)
{
    const auto desktop = run("desktop-file-validate '" + root()
                             + "/usr/share/applications/wartungskonsole.desktop'");
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    // Hints (such as a suggested further category) are fine; errors and warnings are not.
    EXPECT_EQ(desktop.output.find("error:"), std::string::npos) << desktop.output;
    EXPECT_EQ(desktop.output.find("warning:"), std::string::npos) << desktop.output;
    const auto metainfo = run("appstreamcli validate --no-net --pedantic '" + root()
                              + "/usr/share/metainfo/wartungskonsole.metainfo.xml'");
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
}

// systemd checks the units as installed: the extracted tree is the root, with this system's own
// units beside ours, so that the targets they name exist, and the man page they name is found.
TEST_F(Package, TimerAndServiceUnitsPassSystemdVerification)
{
    const std::string units = root() + "/usr/lib/systemd/system";
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/systemd/system")) {
        const auto target = std::filesystem::path(units) / entry.path().filename();
        if (!std::filesystem::exists(std::filesystem::symlink_status(target)))
            std::filesystem::copy(entry.path(), target,
                                  std::filesystem::copy_options::copy_symlinks);
    }
    const auto verified
        = run("MANPATH='" + root() + "/usr/share/man' systemd-analyze verify --root='" + root()
              + "' wartung-sicherung.service wartung-sicherung.timer "
                "wartung-logpruefung.service wartung-logpruefung.timer");
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_EQ(verified.output, "");
}

// Both timers run daily and catch up on a missed run; the services take everything from the one
// environment file, which defines every variable they use; nothing switches a timer on.
TEST_F(Package, TimersStayOffAndTakeTheirSettingsFromOneFile)
{
    const std::string environment = s_folder->Read("root/etc/default/wartungskonsole");
    for (const std::string name : {"wartung-sicherung", "wartung-logpruefung"}) {
        const std::string timer = s_folder->Read("root/usr/lib/systemd/system/" + name + ".timer");
        EXPECT_NE(timer.find("\nOnCalendar=*-*-* "), std::string::npos) << timer;
        EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos) << timer;
        EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos) << timer;

        const std::string service
            = s_folder->Read("root/usr/lib/systemd/system/" + name + ".service");
        EXPECT_NE(service.find("\nEnvironmentFile=/etc/default/wartungskonsole\n"),
                  std::string::npos);
        const std::string execStart = service.substr(service.find("\nExecStart="));
        EXPECT_NE(execStart.find(" --einstellungen ${WARTUNG_EINSTELLUNGEN} "), std::string::npos);
        for (std::size_t dollar = execStart.find('$'); dollar != std::string::npos;
             dollar = execStart.find('$', dollar + 1)) {
            const std::size_t begin = execStart[dollar + 1] == '{' ? dollar + 2 : dollar + 1;
            const std::size_t end
                = execStart.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789", begin);
            const std::string variable = execStart.substr(begin, end - begin);
            EXPECT_NE(environment.find("\n" + variable + "="), std::string::npos) << variable;
        }
    }
    const auto control = run("dpkg-deb -e '" + s_deb + "' '" + s_folder->Folder() + "control'");
    ASSERT_EQ(control.status, 0) << control.output;
    for (const char *script : {"postinst", "prerm", "postrm"}) {
        const std::string text = s_folder->Read(std::string("control/") + script);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(' ') != line.find('#'))
                EXPECT_EQ(line.find(" enable"), std::string::npos) << script << ": " << line;
        EXPECT_EQ(run("sh -n '" + s_folder->Folder() + "control/" + script + "'").status, 0);
    }
    EXPECT_NE(s_folder->Read("control/conffiles").find("/etc/default/wartungskonsole"),
              std::string::npos);
}

TEST_F(Package, LauncherGivesEveryUserTheirOwnSettingsFolder)
{
    // Run the installed launcher against the extracted tree with a stand-in program that prints
    // where it was started.
    const std::string program = root() + "/usr/lib/wartungskonsole/wartungskonsole";
    std::filesystem::remove(program);
    s_folder->Write("root/usr/lib/wartungskonsole/wartungskonsole", "#!/bin/sh\npwd\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string launcher = root() + "/usr/bin/wartungskonsole";
    const std::string config = s_folder->Folder() + "config";
    const auto started = run(
        "sed -i 's#^PROGRAM_FOLDER=.*#PROGRAM_FOLDER=\"" + root() + "/usr/lib/wartungskonsole\"#' '"
        + launcher + "' && umask 022 && XDG_CONFIG_HOME='" + config + "' sh '" + launcher + "'");
    ASSERT_EQ(started.status, 0) << started.output;
    EXPECT_EQ(started.output, config + "/wartungskonsole\n");
    const std::string settings = s_folder->Read("config/wartungskonsole/Setting.Ini");
    EXPECT_NE(settings.find("Global=.\n"), std::string::npos) << settings;
    // Setting.Ini holds the administrator's password: nobody else may read it.
    for (const auto &[path, mode] :
         {std::pair {config + "/wartungskonsole", 0700u},
          std::pair {config + "/wartungskonsole/Setting.Ini", 0600u},
          std::pair {config + "/wartungskonsole/wartungskonsole.ini", 0600u}}) {
        struct stat info
        {
        };
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777u, mode) << path;
    }
}

} // namespace
