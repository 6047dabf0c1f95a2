/*
 * Runs the placement code against real Qt windows: positions are loaded from a settings file into
 * the layout lists, applied to a resizable and a fixed window, then recorded after a move and
 * written back. The store is open only while lists are loaded or saved; restoring and recording
 * work on the lists in memory.
 */
#include "settings/gui/WidgetPlacement.h"
#include "SettingsStoreFixture.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

using WidgetPlacementTest = SettingsStoreFixture;

TEST_F(WidgetPlacementTest, ARealWindowIsPlacedAndRecorded)
{
    installBoth("[INI-DATEI]\nGlobal=.\n[Fensterpositionen]\nfmMain=100,50,500,350\nfmConfig=30,40,"
                "900,900\n");
    ASSERT_TRUE(OpenSettings());
    LoadLayoutLists();
    CloseSettings();

    QMainWindow main;
    main.resize(463, 383);
    WidgetPlacement mainPlacement(main, "fmMain", WidgetPlacement::Border::Resizable);
    RestoreWindowPosition(mainPlacement);
    main.show();
    EXPECT_EQ(main.pos(), QPoint(100, 50));
    EXPECT_EQ(main.size(), QSize(500, 350));

    QDialog config;
    // The stored 900,900 must not reach a fixed window: it takes the position 30,40 and keeps 300
    // x 200.
    config.setFixedSize(300, 200);
    WidgetPlacement configPlacement(config, "fmConfig", WidgetPlacement::Border::Fixed);
    RestoreWindowPosition(configPlacement);
    EXPECT_EQ(config.pos(), QPoint(30, 40));
    EXPECT_EQ(config.size(), QSize(300, 200));

    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ScreenSizes sizes = mainPlacement.Screens();
    EXPECT_EQ(sizes.screenWidth, screen->size().width());
    EXPECT_EQ(sizes.desktopHeight, screen->virtualSize().height());

    main.move(120, 60);
    main.resize(520, 360);
    // This changes the list alone; the file gets the new bounds when SaveLayoutLists runs with the
    // store open.
    SaveWindowBounds(mainPlacement);
    ASSERT_TRUE(OpenSettings());
    SaveLayoutLists();
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini").find("fmMain=120,60,520,360\n"), std::string::npos);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before the first widget is made, so it is created before the
    // tests run.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
