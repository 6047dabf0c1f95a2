#include "packaging/LauncherProcess.h"
#include "packaging/PackageFixture.h"
#include "platform/TextRules.h"
#include "settings/MemIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

// The launcher of the package, unpacked into an empty root, started the way a user starts it.
namespace packaging_test {
namespace {

constexpr const char *kProgramFolder = "/usr/lib/wartungskonsole";

unsigned ModeOf(const std::string &path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

std::string DefaultsWithWorkingFolder(const std::string &defaults)
{
    std::string expected = defaults;
    const std::string header = "[INI-DATEI]\n";
    return expected.insert(expected.find(header) + header.size(), "Global=.\n");
}

// Every entry of the default file stands in the user's file with its value and in its section,
// whatever the program has added since.
void ExpectEveryEntryOf(const std::string &defaults, const std::string &path)
{
    const MemIniFile file(path);
    std::string section;
    for (const std::string &line : platform::SplitLines(defaults)) {
        if (line.starts_with("[") && line.ends_with("]")) {
            section = line.substr(1, line.size() - 2);
            EXPECT_TRUE(file.SectionExists(section)) << path << ": [" << section << "]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        EXPECT_EQ(file.ReadString(section, key, "<fehlt>"), line.substr(equals + 1))
            << path << ": [" << section << "] " << key;
    }
}

std::set<std::string> FilesIn(const std::string &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The names a Depends field lists, alternatives included, without versions.
std::string PackageNames(const std::string &depends)
{
    std::string names;
    std::istringstream items(depends);
    for (std::string item; std::getline(items, item, ',');) {
        std::istringstream alternatives(item);
        for (std::string alternative; std::getline(alternatives, alternative, '|');) {
            std::istringstream words(alternative);
            std::string name;
            words >> name;
            names += " " + name;
        }
    }
    return names;
}

// The packages that the files belong to, by file; files of no package are left out.
std::map<std::string, std::string> OwningPackages(const std::set<std::string> &files)
{
    std::map<std::string, std::string> owners;
    // Debian 12 merges /lib into /usr/lib; dpkg knows some files by their old place only.
    for (const bool merged : {false, true}) {
        std::string paths;
        for (const auto &file : files)
            if (!owners.contains(file) && (!merged || file.starts_with("/usr/")))
                paths += " '" + (merged ? file.substr(4) : file) + "'";
        std::istringstream lines(RunCommand("dpkg -S" + paths).output);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t separator = line.find(": /");
            if (separator == std::string::npos || line.starts_with("dpkg-query:"))
                continue;
            const std::string path = line.substr(separator + 2);
            owners[merged ? "/usr" + path : path] = line.substr(0, line.find_first_of(":,"));
        }
    }
    return owners;
}

// Whether the package is one every Debian system has (Essential: yes), such as libc-bin with the
// C.UTF-8 locale; no package needs to depend on it.
bool IsEssential(const std::string &package)
{
    return RunCommand("dpkg-query -W -f='${Essential}' '" + package + "'").output == "yes";
}

// The package's name and the names it provides.
std::set<std::string> NamesOf(const std::string &package)
{
    std::set<std::string> names {package};
    std::istringstream provides(
        RunCommand("dpkg-query -W -f='${Provides}' '" + package + "'").output);
    for (std::string name; std::getline(provides, name, ',');) {
        std::istringstream words(name);
        words >> name;
        names.insert(name);
    }
    return names;
}

class Launcher : public Package
{
protected:
    void SetUp() override
    {
        Package::SetUp();
        m_home = m_folder.Folder() + "home";
        MakeHomeFolder(m_home);
    }

    std::string UserFolder() const { return m_home + "/.config/wartungskonsole"; }
    std::string UserFile(const std::string &name) const { return UserFolder() + "/" + name; }
    std::string Output() const { return m_folder.File("output"); }
    static std::string Program() { return Root() + kProgramFolder + "/wartungskonsole"; }
    static std::string Defaults(const std::string &name)
    {
        return s_folder->Read("root" + std::string(kProgramFolder) + "/" + name);
    }
    std::string ReadFile(const std::string &path) const
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    TempFolder m_folder;
    std::string m_home;
};

// A new user starts the unpacked launcher: the program runs in the user's own folder, drawing its
// toolbar's pictures and speaking German, and everything it loads belongs to a package that the
// package's Depends bring along or that every system has.
TEST_F(Launcher, StartsTheProgramForANewUserWithCompleteSettings)
{
    LauncherProcess launcher(Root() + "/usr/bin/wartungskonsole", m_home, {}, Output());
    ASSERT_TRUE(launcher.WaitUntilRunning(Program())) << ReadFile(Output());
    EXPECT_TRUE(launcher.WaitUntilMapped("/iconengines/libqsvgicon.so")) << ReadFile(Output());
    EXPECT_TRUE(launcher.WaitUntilMapped("/qtbase_de.qm"));
    EXPECT_TRUE(launcher.Running()) << ReadFile(Output());
    EXPECT_EQ(WorkingFolder(launcher.Id()), UserFolder());

    std::set<std::string> loaded;
    for (const auto &file : MappedFiles(launcher.Id()))
        if (!file.starts_with(Root()))
            loaded.insert(file);
    // The program reads and completes its settings while it starts and writes them when it ends:
    // the files are compared once it has put them in place and ended.
    const std::set<std::string> settingsFiles {"Setting.Ini", "wartungskonsole.ini"};
    for (int attempt = 0; attempt < 200 && FilesIn(UserFolder()) != settingsFiles; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    launcher.Stop();
    ExpectEveryEntryOf(DefaultsWithWorkingFolder(Defaults("Setting.Ini")), UserFile("Setting.Ini"));
    ExpectEveryEntryOf(Defaults("wartungskonsole.ini"), UserFile("wartungskonsole.ini"));
    // Setting.Ini holds the administrator's password: nobody else may read it.
    EXPECT_EQ(ModeOf(UserFolder()), 0700u);
    EXPECT_EQ(ModeOf(UserFile("Setting.Ini")), 0600u);
    EXPECT_EQ(ModeOf(UserFile("wartungskonsole.ini")), 0600u);
    EXPECT_EQ(FilesIn(UserFolder()), settingsFiles);

    const auto closure = RunCommand("apt-cache depends --recurse --no-recommends --no-suggests "
                                    "--no-conflicts --no-breaks --no-replaces --no-enhances"
                                    + PackageNames(Field("Depends")));
    ASSERT_EQ(closure.status, 0) << closure.output;
    std::set<std::string> provided;
    std::istringstream lines(closure.output);
    // Package names stand at the start of a line, virtual ones in angle brackets.
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == ' ')
            continue;
        const std::string name = line.substr(line.front() == '<' ? 1 : 0);
        provided.insert(name.substr(0, name.find_first_of(":>")));
    }
    const auto owners = OwningPackages(loaded);
    EXPECT_TRUE(owners.contains("/usr/share/qt6/translations/qtbase_de.qm"));
    const auto isProvided = [&](const std::string &name) { return provided.contains(name); };
    for (const auto &[file, owner] : owners)
        // Fonts are whichever the system has: fontconfig, which the Depends bring, picks one.
        EXPECT_TRUE(isProvided(owner) || std::ranges::any_of(NamesOf(owner), isProvided)
                    || IsEssential(owner) || file.starts_with("/usr/share/fonts/"))
            << file << " of " << owner;
}

// A settings file that does not say where the program INI file lies (such as the empty one an
// older launcher left after a failed start) is completed or replaced before the program starts;
// one that says it is left as it is, and so is an existing program INI file.
TEST_F(Launcher, CompletesASettingsFileThatDoesNotNameTheIniFolder)
{
    const std::string complete = "[INI-DATEI]\nGlobal=/srv/wartung/\n[interbase]\nAdminUser=ich\n";
    struct Case
    {
        const char *name;
        std::string before;
        std::string after;
    } cases[] = {
        {"empty", "", DefaultsWithWorkingFolder(Defaults("Setting.Ini"))},
        {"no section INI-DATEI", "[interbase]\r\nAdminUser=ich\r\n",
         "[interbase]\r\nAdminUser=ich\r\n\n[INI-DATEI]\nGlobal=.\n"},
        {"Global in another section", "\xEF\xBB\xBF[ini-datei]\n[interbase]\nGlobal=/x/\n",
         "\xEF\xBB\xBF[ini-datei]\nGlobal=.\n[interbase]\nGlobal=/x/\n"},
        {"complete", complete, complete},
    };
    for (const auto &[name, before, after] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(m_home + "/.config");
        m_folder.Write("home/.config/wartungskonsole/Setting.Ini", before);
        m_folder.Write("home/.config/wartungskonsole/wartungskonsole.ini", "[System]\n");
        std::filesystem::permissions(UserFile("Setting.Ini"), std::filesystem::perms(0640));
        RunCommand("chown -R --reference='" + m_home + "' '" + m_home + "/.config'");

        LauncherProcess launcher(Root() + "/usr/bin/wartungskonsole", m_home, {}, Output());
        ASSERT_TRUE(launcher.WaitUntilRunning(Program())) << ReadFile(Output());
        EXPECT_EQ(ReadFile(UserFile("Setting.Ini")), after);
        EXPECT_EQ(ModeOf(UserFile("Setting.Ini")), before == after ? 0640u : 0600u);
        EXPECT_EQ(ReadFile(UserFile("wartungskonsole.ini")), "[System]\n");
        EXPECT_EQ(FilesIn(UserFolder()),
                  (std::set<std::string> {"Setting.Ini", "wartungskonsole.ini"}));
    }
}

// A default file the user cannot read: the launcher says which, leaves nothing in the user's
// folder and starts nothing; where a display exists, the program shows the same text in a box.
TEST_F(Launcher, UnreadableDefaultsLeaveNoSettingsFileAndSayWhy)
{
    for (const std::string name : {"Setting.Ini", "wartungskonsole.ini"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(m_home + "/.config");
        const std::string defaults = Root() + kProgramFolder + "/" + name;
        std::filesystem::permissions(defaults, std::filesystem::perms::none);
        LauncherProcess launcher(Root() + "/usr/bin/wartungskonsole", m_home, {}, Output());
        EXPECT_EQ(launcher.WaitForExit(), 1);
        std::filesystem::permissions(defaults, std::filesystem::perms(0644));
        EXPECT_EQ(ReadFile(Output()), "Die Wartungskonsole kann nicht starten: Die Datei "
                                          + defaults + " ist nicht lesbar.\n");
        EXPECT_EQ(FilesIn(UserFolder()), std::set<std::string> {});
    }

    const std::string defaults = Root() + kProgramFolder + "/Setting.Ini";
    std::filesystem::permissions(defaults, std::filesystem::perms::none);
    LauncherProcess launcher(Root() + "/usr/bin/wartungskonsole", m_home, {"DISPLAY=:97"},
                             Output());
    const pid_t box = launcher.WaitForChild(Program());
    std::filesystem::permissions(defaults, std::filesystem::perms(0644));
    ASSERT_NE(box, 0) << ReadFile(Output());
    const auto arguments = Arguments(box);
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[1], "--meldung");
    EXPECT_EQ(arguments[2] + "\n", ReadFile(Output()));
    EXPECT_EQ(FilesIn(UserFolder()), std::set<std::string> {});
    kill(box, SIGTERM);
    EXPECT_EQ(launcher.WaitForExit(), 1);
}

// The installation the README gives, under a prefix of its own: the launcher and the menu entry
// find the program there.
TEST_F(Launcher, WorksUnderAnyInstallationPrefix)
{
    const std::string prefix = m_folder.Folder() + "prefix";
    const auto installed
        = RunCommand("cmake --install '" + std::string(std::getenv("WK_BINARY_DIR"))
                     + "' --prefix '" + prefix + "' --strip");
    ASSERT_EQ(installed.status, 0) << installed.output;
    const std::string entry = ReadFile(prefix + "/share/applications/wartungskonsole.desktop");
    EXPECT_NE(entry.find("\nExec=" + prefix + "/bin/wartungskonsole\n"), std::string::npos)
        << entry;

    LauncherProcess launcher(prefix + "/bin/wartungskonsole", m_home, {}, Output());
    ASSERT_TRUE(launcher.WaitUntilRunning(prefix + "/lib/wartungskonsole/wartungskonsole"))
        << ReadFile(Output());
    EXPECT_NE(ReadFile(UserFile("Setting.Ini")).find("[INI-DATEI]\nGlobal=.\n"), std::string::npos);
}

} // namespace
} // namespace packaging_test
