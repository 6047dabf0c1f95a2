#include "packaging/PackageFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace packaging_test {
namespace {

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
        "/usr/lib/systemd/system/wartung-zustand.service",
        "/usr/lib/systemd/system/wartung-zustand.timer",
        "/usr/share/wartungskonsole/prometheus/wartung.rules.yml",
        "/usr/share/wartungskonsole/firebird3.0.service.d/wartungskonsole-stdio.conf",
        "/etc/default/wartungskonsole",
    };
    for (const char *file : files)
        EXPECT_TRUE(std::filesystem::exists(Root() + file)) << file;
    EXPECT_TRUE(std::filesystem::is_symlink(Root() + "/usr/bin/wartung"));
}

// Beside what the linker sees: the client library, the SVG plugins of the toolbar's pictures and
// Qt's German texts, which the programs load at run time. (The launcher's run checks that nothing
// else it loads lies outside these dependencies.)
TEST_F(Package, DeclaresItsDependencies)
{
    const std::string depends = Field("Depends");
    for (const char *name :
         {"libqt6widgets6", "libfbclient2", "libqt6svg6", "qt6-translations-l10n"})
        EXPECT_NE(depends.find(name), std::string::npos) << name << " in " << depends;
    EXPECT_NE(Field("Recommends").find("firebird3.0-utils"), std::string::npos);
    // apt resolves every dependency on this Debian 12 system.
    const auto simulated = RunCommand("apt-get install -s -q '" + s_deb + "'");
    EXPECT_EQ(simulated.status, 0) << simulated.output;
}

// The programs come without symbols and debugging information.
TEST_F(Package, ShipsStrippedPrograms)
{
    for (const char *program : {"wartungskonsole", "wartung"}) {
        const auto sections
            = RunCommand("readelf -S -W '" + Root() + "/usr/lib/wartungskonsole/" + program + "'");
        ASSERT_EQ(sections.status, 0) << sections.output;
        EXPECT_NE(sections.output.find(" .text "), std::string::npos) << sections.output;
        EXPECT_EQ(sections.output.find(" .symtab "), std::string::npos) << program;
        EXPECT_EQ(sections.output.find(" .debug_"), std::string::npos) << program;
    }
}

TEST_F(Package, DesktopEntryAndMetadataValidate)
{
    // The menu entry starts the launcher where the package puts it.
    const std::string entry = s_folder->Read("root/usr/share/applications/wartungskonsole.desktop");
    EXPECT_NE(entry.find("\nExec=/usr/bin/wartungskonsole\n"), std::string::npos) << entry;
    const auto desktop = RunCommand("desktop-file-validate '" + Root()
                                    + "/usr/share/applications/wartungskonsole.desktop'");
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    // Hints (such as a suggested further category) are fine; errors and warnings are not.
    EXPECT_EQ(desktop.output.find("error:"), std::string::npos) << desktop.output;
    EXPECT_EQ(desktop.output.find("warning:"), std::string::npos) << desktop.output;
    const auto metainfo = RunCommand("appstreamcli validate --no-net --pedantic '" + Root()
                                     + "/usr/share/metainfo/wartungskonsole.metainfo.xml'");
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
}

// systemd checks the units as installed: the extracted tree is the root, with this system's own
// units beside ours, so that the targets they name exist, and the man page they name is found.
TEST_F(Package, TimerAndServiceUnitsPassSystemdVerification)
{
    const std::string units = Root() + "/usr/lib/systemd/system";
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/systemd/system")) {
        const auto target = std::filesystem::path(units) / entry.path().filename();
        if (!std::filesystem::exists(std::filesystem::symlink_status(target)))
            std::filesystem::copy(entry.path(), target,
                                  std::filesystem::copy_options::copy_symlinks);
    }
    const auto verified = RunCommand("MANPATH='" + Root()
                                     + "/usr/share/man' systemd-analyze verify --root='" + Root()
                                     + "' wartung-sicherung.service wartung-sicherung.timer "
                                       "wartung-logpruefung.service wartung-logpruefung.timer "
                                       "wartung-zustand.service wartung-zustand.timer");
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_EQ(verified.output, "");
}

// The drop-in for Debian's Firebird unit lies ready but changes nothing by itself; copied where
// systemd looks for drop-ins, it passes systemd's verification together with the unit it changes
// (this system's firebird3.0.service and server, in a root of their own).
TEST_F(Package, ShipsTheServersStandardStreamsDropInWithoutActivatingIt)
{
    const std::string shipped
        = "/usr/share/wartungskonsole/firebird3.0.service.d/wartungskonsole-stdio.conf";
    const std::string dropIn = s_folder->Read("root" + shipped);
    for (const char *line :
         {"\n[Service]\n", "\nType=simple\n", "\nExecStart=\n",
          "\nExecStart=/usr/sbin/firebird -d\n", "\nStandardInput=null\n",
          "\nStandardOutput=null\n", "\nStandardError=null\n", "\nRestart=on-failure\n"})
        EXPECT_NE(dropIn.find(line), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(Root() + "/etc/systemd")) << "nothing is activated";

    TempFolder system;
    const std::filesystem::path root = system.Path();
    std::filesystem::create_directories(root / "usr/lib/systemd/system");
    std::filesystem::create_directories(root / "usr/sbin");
    std::filesystem::create_directories(root / "etc/systemd/system/firebird3.0.service.d");
    ASSERT_TRUE(std::filesystem::exists("/usr/lib/systemd/system/firebird3.0.service"))
        << "Debian's Firebird server (firebird3.0-server) is installed";
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/systemd/system"))
        std::filesystem::copy(entry.path(),
                              root / "usr/lib/systemd/system" / entry.path().filename(),
                              std::filesystem::copy_options::copy_symlinks);
    std::filesystem::copy_file("/usr/sbin/firebird", root / "usr/sbin/firebird");
    std::filesystem::copy_file(
        Root() + shipped,
        root / "etc/systemd/system/firebird3.0.service.d/wartungskonsole-stdio.conf");
    const auto verified
        = RunCommand("systemd-analyze verify --root='" + root.string() + "' firebird3.0.service");
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_EQ(verified.output, "");
    // The unit as systemd reads it with the drop-in: the server itself as the only command,
    // restarted after a failure, the three streams on /dev/null, user and runtime folder still
    // those of the unit.
    const auto unit = RunCommand("SYSTEMD_LOG_LEVEL=debug systemd-analyze verify --root='"
                                 + root.string() + "' firebird3.0.service");
    for (const std::string line :
         {"DropIn Path: " + root.string()
              + "/etc/systemd/system/firebird3.0.service.d/wartungskonsole-stdio.conf\n",
          std::string("\tType: simple\n"), std::string("Command Line: /usr/sbin/firebird -d\n"),
          std::string("\tRestart: on-failure\n"), std::string("\tStandardInput: null\n"),
          std::string("\tStandardOutput: null\n"), std::string("\tStandardError: null\n"),
          std::string("\tUser: firebird\n"), std::string("\tRuntimeDirectory: firebird3.0\n")})
        EXPECT_NE(unit.output.find(line), std::string::npos) << line << unit.output;
    EXPECT_EQ(unit.output.find("-> ExecStart:"), unit.output.rfind("-> ExecStart:"))
        << "one command";
}

// Both timers run daily and catch up on a missed run; the services take everything from the one
// environment file, which defines every variable they use; nothing switches a timer on.
TEST_F(Package, TimersStayOffAndTakeTheirSettingsFromOneFile)
{
    const std::string environment = s_folder->Read("root/etc/default/wartungskonsole");
    for (const std::string name : {"wartung-sicherung", "wartung-logpruefung", "wartung-zustand"}) {
        const std::string timer = s_folder->Read("root/usr/lib/systemd/system/" + name + ".timer");
        EXPECT_NE(timer.find("\nOnCalendar="), std::string::npos) << timer;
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
    const auto control
        = RunCommand("dpkg-deb -e '" + s_deb + "' '" + s_folder->Folder() + "control'");
    ASSERT_EQ(control.status, 0) << control.output;
    for (const char *script : {"postinst", "prerm", "postrm"}) {
        const std::string text = s_folder->Read(std::string("control/") + script);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(' ') != line.find('#'))
                EXPECT_EQ(line.find(" enable"), std::string::npos) << script << ": " << line;
        EXPECT_EQ(RunCommand("sh -n '" + s_folder->Folder() + "control/" + script + "'").status, 0);
    }
    EXPECT_NE(s_folder->Read("control/conffiles").find("/etc/default/wartungskonsole"),
              std::string::npos);
}

// The alert rules as installed are rules Prometheus loads.
TEST_F(Package, ShipsAlertRulesThatPromtoolAccepts)
{
    const auto checked = RunCommand("promtool check rules '" + Root()
                                    + "/usr/share/wartungskonsole/prometheus/wartung.rules.yml'");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("SUCCESS: 6 rules found"), std::string::npos) << checked.output;
    // The hourly look writes its metrics where node exporter's textfile collector reads them.
    const std::string service
        = s_folder->Read("root/usr/lib/systemd/system/wartung-zustand.service");
    EXPECT_NE(service.find("--metriken ${WARTUNG_METRIKORDNER}/wartung-zustand.prom"),
              std::string::npos);
    EXPECT_NE(s_folder->Read("root/etc/default/wartungskonsole")
                  .find("\nWARTUNG_METRIKORDNER=/var/lib/prometheus/node-exporter\n"),
              std::string::npos);
}

} // namespace
} // namespace packaging_test
