// The main window closes while its settings files cannot be written: the disk is full, or the file
// system has turned read-only. It closes all the same, tells the user in an error box, and both
// files stay as they were.
#include "app/MainWindowFixture.h"
#include "hardening/FaultSupport.h"

#include <memory>

namespace {

class MainWindowFaults : public MainWindowFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_disk = std::make_unique<SmallFileSystem>(workingFolder, 64);
        install(
            "[CodeSite]\r\nEinstellungenSetzen=False\r\n[interbase]\r\nPath=/usr/bin\r\n"
            "OutputText="
                + root.Folder() + "Output.Txt\r\n",
            "[System]\r\nDatumsformatDeutschErzwingen=False\r\n[Datenbanken]\r\n0=/alt.fdb\r\n");
    }

    void TearDown() override
    {
        m_disk.reset();
        MainWindowFixture::TearDown();
    }

    void breakTheDisk()
    {
        if (GetParam())
            m_disk->Fill();
        else
            m_disk->ReadOnly();
    }

    std::unique_ptr<SmallFileSystem> m_disk;
};

TEST_P(MainWindowFaults, ClosingWithUnwritableSettingsReportsItAndKeepsBothFiles)
{
    auto window = open();
    const std::string shared = sharedFile();
    const std::string program = programFile();
    window->AddDatabaseEntry("/neu.fdb");
    window->setGeometry(31, 41, 500, 400);
    breakTheDisk();

    window.reset();

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, UserInterface::MessageKind::Error);
    EXPECT_NE(ui.messages[0].text.find("konnte nicht geschrieben werden"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_EQ(sharedFile(), shared);
    EXPECT_EQ(programFile(), program);
}

INSTANTIATE_TEST_SUITE_P(Faults, MainWindowFaults, ::testing::Values(true, false),
                         [](const auto &info) {
                             return info.param ? std::string("DiskFull") : std::string("ReadOnly");
                         });

} // namespace
