#include "server/InstallationDiscovery.h"
#include "server/MemoryRegistry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// A temporary machine: registry and folders of a Windows installation search, mapped into a
// temporary folder ("c:\" is <temp>/c/, the default program files folder <temp>/Programme/).
class Machine
{
public:
    Machine() { std::filesystem::create_directories(m_temp.Path() / "c"); }

    WindowsSearchPlaces Places() const
    {
        return {m_temp.Folder() + "c/", m_temp.Folder() + "Programme/"};
    }
    std::string Folder(const std::string &relative) const { return m_temp.Folder() + relative; }

    // Puts a tool below an installation folder (relative to the temp folder) and returns its path.
    std::string Install(const std::string &relativeRoot) const
    {
        const std::string root = relativeRoot.empty() || relativeRoot.back() == '/'
                                     ? relativeRoot
                                     : relativeRoot + "/";
        m_temp.Write(root + "bin/gbak", "#!/bin/sh\n");
        return m_temp.Folder() + root + "bin/gbak";
    }

    MemoryRegistry registry;

private:
    TempFolder m_temp;
};

const char *const kProgramFilesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// The fourteen places of the search, in their order; each installs a tool where its step looks and
// returns the path the search must give. Program files come from the registry here.
const std::vector<std::function<std::string(Machine &)>> kSteps = {
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\Borland\\InterBase\\Servers", "RootDirectory",
                           m.Folder("s1"));
        return m.Install("s1");
    },
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\Borland\\InterBase\\CurrentVersion", "RootDirectory",
                           m.Folder("s2/"));
        return m.Install("s2");
    },
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\InterBase Corp\\InterBase\\CurrentVersion", "RootDirectory",
                           m.Folder("s3"));
        return m.Install("s3");
    },
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\FirebirdSQL\\Firebird\\CurrentVersion", "RootDirectory",
                           m.Folder("s4"));
        return m.Install("s4");
    },
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\Firebird Project\\Firebird Server\\Instances",
                           "DefaultInstance", m.Folder("s5"));
        return m.Install("s5");
    },
    [](Machine &m) {
        m.registry.SetText("SOFTWARE\\Embarcadero\\InterBase\\Servers\\gds_db", "RootDirectory",
                           m.Folder("s6"));
        return m.Install("s6");
    },
    [](Machine &m) { return m.Install("c/"); },
    [](Machine &m) { return m.Install("pf/Borland/InterBase"); },
    [](Machine &m) { return m.Install("pf/CodeGear/InterBase"); },
    [](Machine &m) { return m.Install("pf/Embarcadero/InterBase"); },
    [](Machine &m) { return m.Install("c/CodeGear/InterBase"); },
    [](Machine &m) { return m.Install("c/Quillon/CodeGear/InterBase"); },
    [](Machine &m) { return m.Install("c/Quillon/InterBase"); },
    [](Machine &m) { return m.Install("c/Quillon/Embarcadero/InterBase"); },
};

} // namespace

TEST(GbakInFolder, AddsOneSeparatorAndFindsOnlyAnExistingFile)
{
    Machine machine;
    const std::string tool = machine.Install("fb");
    EXPECT_EQ(GbakInFolder(machine.Folder("fb")), tool);
    EXPECT_EQ(GbakInFolder(machine.Folder("fb/")), tool);
    EXPECT_EQ(GbakInFolder(machine.Folder("missing")), "");
    std::filesystem::create_directories(machine.Folder("dir/bin/gbak"));
    EXPECT_EQ(GbakInFolder(machine.Folder("dir")), "") << "a folder named gbak is no tool";
}

TEST(GbakFromRegistry, ReadsTheRootBelowTheSoftwareKey)
{
    Machine machine;
    const std::string tool = machine.Install("fb");
    machine.registry.SetText("software\\firebirdsql\\firebird\\currentversion", "rootdirectory",
                             machine.Folder("fb/"));
    EXPECT_EQ(GbakFromRegistry(machine.registry, "FirebirdSQL\\Firebird\\CurrentVersion",
                               "RootDirectory"),
              tool)
        << "a value ending in a separator gets no second one";
    EXPECT_EQ(machine.registry.Reads().back(),
              "SOFTWARE\\FirebirdSQL\\Firebird\\CurrentVersion|RootDirectory");

    machine.registry.SetText("SOFTWARE\\A", "Root", machine.Folder("fb"));
    machine.registry.SetText("SOFTWARE\\B", "Root", "");
    machine.registry.SetNumber("SOFTWARE\\C", "Root", 7);
    machine.registry.SetText("SOFTWARE\\D", "Root", machine.Folder("empty"));
    EXPECT_EQ(GbakFromRegistry(machine.registry, "A", "Root"), tool);
    EXPECT_EQ(GbakFromRegistry(machine.registry, "B", "Root"), "");
    EXPECT_EQ(GbakFromRegistry(machine.registry, "C", "Root"), "") << "a number is no folder";
    EXPECT_EQ(GbakFromRegistry(machine.registry, "D", "Root"), "");
    EXPECT_EQ(GbakFromRegistry(machine.registry, "Missing", "Root"), "");
}

// For every step: with tools at that step's place and at every later one, that step wins.
TEST(FindGbakExe, TriesTheFourteenPlacesInOrder)
{
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
        Machine machine;
        machine.registry.SetText(kProgramFilesKey, "ProgramFilesDir", machine.Folder("pf"));
        std::string expected;
        for (std::size_t later = kSteps.size(); later-- > step;)
            expected = kSteps[later](machine);
        EXPECT_EQ(FindGbakExe(machine.registry, machine.Places()), expected) << "step " << step + 1;
    }
}

TEST(FindGbakExe, PassesOverEntriesWithoutTheToolAndValuesThatAreNoText)
{
    Machine machine;
    machine.registry.SetText("SOFTWARE\\Borland\\InterBase\\Servers", "RootDirectory",
                             machine.Folder("uninstalled"));
    machine.registry.SetNumber("SOFTWARE\\FirebirdSQL\\Firebird\\CurrentVersion", "RootDirectory",
                               1);
    const std::string tool = machine.Install("c/Quillon/InterBase");
    EXPECT_EQ(FindGbakExe(machine.registry, machine.Places()), tool);
}

TEST(FindGbakExe, UsesTheDefaultProgramFilesFolderWhenTheRegistryNamesNone)
{
    Machine machine;
    const std::string tool = machine.Install("Programme/CodeGear/InterBase");
    EXPECT_EQ(FindGbakExe(machine.registry, machine.Places()), tool);

    machine.registry.SetNumber(kProgramFilesKey, "ProgramFilesDir", 3);
    EXPECT_EQ(FindGbakExe(machine.registry, machine.Places()), tool);
}

TEST(FindGbakExe, AsksForTheProgramFilesFolderOnlyAfterTheFirstSevenSteps)
{
    Machine machine;
    machine.Install("c/");
    FindGbakExe(machine.registry, machine.Places());
    const auto &reads = machine.registry.Reads();
    EXPECT_EQ(reads.size(), 6u);
    EXPECT_TRUE(std::none_of(reads.begin(), reads.end(), [](const std::string &read) {
        return read.find("ProgramFilesDir") != std::string::npos;
    }));
}

TEST(FindGbakExe, GivesNothingWhenNothingIsInstalled)
{
    Machine machine;
    EXPECT_EQ(FindGbakExe(machine.registry, machine.Places()), "");
    EXPECT_EQ(machine.registry.Reads().size(), 7u);
}

TEST(PosixInstallation, TriesTheFirebirdVariableFirstThenTheUsualFolders)
{
    EXPECT_EQ(PosixInstallationFolders(nullptr),
              (std::vector<std::string> {"/opt/firebird/", "/usr/local/firebird/",
                                         "/opt/interbase/", "/usr/"}));
    EXPECT_EQ(PosixInstallationFolders("").size(), 4u);
    EXPECT_EQ(PosixInstallationFolders("/srv/fb").front(), "/srv/fb");
}

// This machine has Debian's Firebird tools: a first start finds /usr/bin/gbak.
TEST(PosixInstallation, FindsTheDistributionPackagesTool)
{
    ASSERT_EQ(unsetenv("FIREBIRD"), 0);
    EXPECT_EQ(FindGbakExe(), "/usr/bin/gbak");
    EXPECT_EQ(FolderOf(FindGbakExe()), "/usr/bin/");

    Machine machine;
    const std::string own = machine.Install("own-firebird");
    ASSERT_EQ(setenv("FIREBIRD", machine.Folder("own-firebird").c_str(), 1), 0);
    EXPECT_EQ(FindGbakExe(), own);
    ASSERT_EQ(setenv("FIREBIRD", machine.Folder("nothing-here").c_str(), 1), 0);
    EXPECT_EQ(FindGbakExe(), "/usr/bin/gbak");
    unsetenv("FIREBIRD");
}

TEST(FolderOf, KeepsTheTrailingSeparator)
{
    EXPECT_EQ(FolderOf("/usr/bin/gbak"), "/usr/bin/");
    EXPECT_EQ(FolderOf("C:\\ib\\bin\\gbak.exe"), "C:\\ib\\bin\\");
    EXPECT_EQ(FolderOf("gbak"), "");
    EXPECT_EQ(FolderOf(""), "");
}
