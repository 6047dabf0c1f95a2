#include "settings/WindowPlacement.h"
#include "SettingsStoreFixture.h"

namespace {

// A window without a screen: plain values.
class TestWindow : public PlaceableWindow
{
public:
    TestWindow(std::string name, bool resizable, ScreenSizes screens = {1280, 1024, 1920, 1080})
        : m_name(std::move(name)), m_resizable(resizable), m_screens(screens)
    {
    }

    std::string FormName() const override { return m_name; }
    int Left() const override { return m_left; }
    int Top() const override { return m_top; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool HasResizableBorder() const override { return m_resizable; }
    void SetLeft(int left) override { m_left = left; }
    void SetTop(int top) override { m_top = top; }
    void SetWidth(int width) override { m_width = width; }
    void SetHeight(int height) override { m_height = height; }
    ScreenSizes Screens() const override { return m_screens; }

    void Place(int left, int top, int width, int height)
    {
        m_left = left;
        m_top = top;
        m_width = width;
        m_height = height;
    }

private:
    std::string m_name;
    bool m_resizable;
    ScreenSizes m_screens;
    int m_left = 513;
    int m_top = 180;
    int m_width = 400;
    int m_height = 300;
};

class WindowPlacement : public SettingsStoreFixture
{
protected:
    // Opens the store on a settings file with these position entries and loads the lists.
    void loadPositions(const std::string &entries)
    {
        installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\n" + entries);
        ASSERT_TRUE(OpenSettings());
        LoadLayoutLists();
        CloseSettings();
    }
};

struct Placement
{
    const char *entry; // the value stored under fmTest; nullptr for none
    bool resizable;
    ScreenSizes screens;
    int left, top, width, height; // expected; the window starts at 513,180 with 400 x 300
};

TEST_F(WindowPlacement, EveryRuleOfRestoring)
{
    const ScreenSizes usual {1280, 1024, 1920, 1080};
    const ScreenSizes wide {3840, 2160, 3840, 2160};
    const Placement cases[] = {
        // No entry: centred on the primary screen, in its left half when that is wider than 1600.
        {nullptr, true, usual, 440, 362, 400, 300},
        {nullptr, true, wide, 760, 930, 400, 300},
        {nullptr, false, {1600, 900, 1600, 900}, 600, 300, 400, 300},
        {"", true, usual, 440, 362, 400, 300},
        // A window larger than the screen: made to fit it when it can be, never beyond its edge.
        {nullptr, true, {360, 240, 2240, 800}, 0, 0, 360, 240},
        {nullptr, false, {360, 240, 2240, 800}, 0, 0, 400, 300},
        // Position, or position and size.
        {"100,50", true, usual, 100, 50, 400, 300},
        {"100,50,800,600", true, usual, 100, 50, 800, 600},
        // Beyond the desktop: centred on it with the present size.
        {"5000,50", true, usual, 760, 50, 400, 300},
        {"100,5000", true, usual, 100, 390, 400, 300},
        // Negative and unreadable numbers end at 0.
        {"-20,-5", true, usual, 0, 0, 400, 300},
        {"links,50", true, usual, 0, 50, 400, 300},
        {"100,,800,600", true, usual, 100, 0, 800, 600},
        // Sizes beyond the desktop are cut to it; a fixed border keeps the size.
        {"100,50,3000,2000", true, usual, 100, 50, 1920, 1080},
        {"100,50,800,600", false, usual, 100, 50, 400, 300},
        // At most four numbers; three numbers keep the height; "M" ends the numbers.
        {"100,50,800,600,7,8", true, usual, 100, 50, 800, 600},
        {"100,50,800", true, usual, 100, 50, 800, 300},
        {"100,50,M,600", true, usual, 100, 50, 400, 300},
        {"100,M,800,600", true, usual, 100, 0, 400, 300},
        {"M,50", true, usual, 0, 0, 400, 300},
    };
    for (const auto &testCase : cases) {
        InitSettingsStore();
        loadPositions(testCase.entry ? std::string("fmTest=") + testCase.entry + "\n" : "");
        TestWindow window("fmTest", testCase.resizable, testCase.screens);
        RestoreWindowPosition(window);
        const std::string label = testCase.entry ? testCase.entry : "(none)";
        EXPECT_EQ(window.Left(), testCase.left) << label;
        EXPECT_EQ(window.Top(), testCase.top) << label;
        EXPECT_EQ(window.Width(), testCase.width) << label;
        EXPECT_EQ(window.Height(), testCase.height) << label;
    }
}

TEST_F(WindowPlacement, FormNamesAreMatchedIgnoringLetterCase)
{
    loadPositions("FMMAIN=100,50\n");
    TestWindow window("fmMain", true);
    RestoreWindowPosition(window);
    EXPECT_EQ(window.Left(), 100);
}

TEST_F(WindowPlacement, AByteOrderMarkBeforeTheFirstSectionIsSkipped)
{
    installBoth("\xEF\xBB\xBF[Fensterpositionen]\nfmMain=100,50\n[INI-DATEI]\nGlobal=.\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();
    TestWindow window("fmMain", true);
    RestoreWindowPosition(window);
    EXPECT_EQ(window.Left(), 100);
    EXPECT_EQ(window.Top(), 50);
}

TEST_F(WindowPlacement, WithoutListsWindowsKeepTheirPlaceAndNothingIsRecorded)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\nfmMain=100,50\n");
    LoadLayoutLists(); // the store is not open: no lists come into being
    TestWindow window("fmMain", true);
    RestoreWindowPosition(window);
    EXPECT_EQ(window.Left(), 513);
    EXPECT_EQ(window.Top(), 180);
    SaveWindowBounds(window);
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini").find("[Fensterpositionen]\nfmMain=100,50\n"),
              std::string::npos);
}

TEST_F(WindowPlacement, PositionsAreRecordedAndWrittenBackAtTheEnd)
{
    installBoth("[INI-DATEI]\nGlobal=.\n"
                "[Fensterpositionen]\nfmMain=1,2,3,4\nfmConfig=5,6\nfmLogView=7,8,9,10\n"
                "[GridLayouts]\nlvSummary=abc\nlvEmpty=\nlvLines=xyz\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();

    TestWindow main("fmMain", true);
    main.Place(-8, 20, 640, 480);
    SaveWindowBounds(main);
    TestWindow backup("fmBackup", false);
    backup.Place(30, -40, 250, 150);
    SaveWindowPosition(backup);
    TestWindow config("FMCONFIG", false);
    config.Place(11, 12, 13, 14);
    SaveWindowPosition(config);

    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini")
                  .find("[Fensterpositionen]\nfmMain=-8,20,640,480\nfmConfig=11,12\n"
                        "fmLogView=7,8,9,10\nfmBackup=30,-40\n\n"),
              std::string::npos)
        << workingFile("Setting.Ini");
    EXPECT_NE(workingFile("Setting.Ini").find("[GridLayouts]\nlvSummary=abc\nlvLines=xyz\n\n"),
              std::string::npos)
        << workingFile("Setting.Ini");

    // After the lists were saved, a recorded position is lost.
    TestWindow late("fmRestore", false);
    SaveWindowPosition(late);
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini").find("fmRestore"), std::string::npos);
}

// Hand-edited sections as the INI files read them: headers with blanks, names and values with
// blanks around "=", comments, CR line ends. Nothing is lost or doubled when the lists are saved.
TEST_F(WindowPlacement, HandEditedSectionsAreReadWithTheIniFilesTrimming)
{
    installBoth("[INI-DATEI]\r\nGlobal=.\r\n"
                "  [ Fensterpositionen ] \r\n ; von Hand\r\n fmMain = 100,50 \r\n"
                "[GridLayouts]\t\r\nlvSummary = abc\r\n\r\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();
    TestWindow main("fmMain", true);
    RestoreWindowPosition(main);
    EXPECT_EQ(main.Left(), 100);
    EXPECT_EQ(main.Top(), 50);
    main.Place(1, 2, 3, 4);
    SaveWindowBounds(main);
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_EQ(workingFile("Setting.Ini"), "[INI-DATEI]\r\nGlobal=.\r\n\r\n"
                                          "[Fensterpositionen]\r\nfmMain=1,2,3,4\r\n\r\n"
                                          "[CodeSite]\r\nEinstellungenSetzen=False\r\n\r\n"
                                          "[GridLayouts]\r\nlvSummary=abc\r\n\r\n");
}

TEST_F(WindowPlacement, TheListsComeFromTheFileOnDisk)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\nfmMain=100,50\n");
    ASSERT_TRUE(OpenSettings());
    WriteSharedString("Fensterpositionen", "fmConfig", "5,6"); // in memory only
    LoadLayoutLists();
    TestWindow config("fmConfig", false);
    RestoreWindowPosition(config);
    EXPECT_EQ(config.Left(), (1280 - 400) / 2);
    TestWindow main("fmMain", true);
    RestoreWindowPosition(main);
    EXPECT_EQ(main.Left(), 100);
    CloseSettings();
}

TEST_F(WindowPlacement, TheStartStepDropsTheListsWithoutWritingThem)
{
    loadPositions("fmMain=100,50\n");
    TestWindow main("fmMain", true);
    SaveWindowBounds(main);
    InitSettingsStore();
    SetSettingsMessages(&messages);
    RestoreWindowPosition(main);
    EXPECT_EQ(main.Left(), 513);
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini").find("[Fensterpositionen]\nfmMain=100,50\n"),
              std::string::npos);
}

TEST_F(WindowPlacement, TheEndStepDropsTheListsWithoutWritingThem)
{
    loadPositions("fmMain=100,50\n");
    TestWindow main("fmMain", true);
    SaveWindowBounds(main);
    const std::string before = workingFile("Setting.Ini");
    setenv("XDG_CONFIG_HOME", (root.Folder() + "config").c_str(), 1);
    FinishSettingsStore();
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(workingFile("Setting.Ini"), before);
    RestoreWindowPosition(main);
    EXPECT_EQ(main.Left(), 513);
}

} // namespace
