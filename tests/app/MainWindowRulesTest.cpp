/*
 * Checks the rules behind the main window without opening one: how toolbar settings become button
 * offsets, how those offsets wrap into rows, how database names are ordered, and which names fail
 * by themselves. The toolbar cases pass lists of action names through PlanToolbar and hand one
 * such plan on to WrapToolbar, so the offsets of the first are the input of the second. All
 * expected positions are plain numbers that follow from a step of 38 per button and 8 per gap.
 * Only the check of failing names touches the disk, in a folder of its own that it removes at the
 * end.
 */
#include "app/MainWindowRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The position in this table is the actionIndex that a planned button carries.
const std::vector<std::string> kActionNames = {
    "AcSweepOff",   "acSweepOn",    "acDoSweep",     "acDoShutdown", "acDoValidate",
    "acDoRestruct", "acStopServer", "acStartServer", "acRepair",     "acDoBackup",
    "acDoRestore",  "acViewLog",    "acDeleteLog",   "acInfo",
};

int indexOf(const std::string &name)
{
    // The search is exact in letter case, and a name that is not in the table gives 14, one past
    // the last index.
    return static_cast<int>(std::find(kActionNames.begin(), kActionNames.end(), name)
                            - kActionNames.begin());
}

} // namespace

TEST(PlanToolbar, PlacesButtonsAndGapsAndSkipsUnknownNames)
{
    // The first button takes 38 and the gap 8, so acInfo starts at 46 and the width is 46 + 38 =
    // 84. The unknown name takes no room, and "acdovalidate" is found in spite of its letter case.
    const ToolbarPlan plan
        = PlanToolbar({"acdovalidate", "-", "acNoSuchThing", "acInfo"}, kActionNames);
    ASSERT_EQ(plan.buttons.size(), 2u);
    EXPECT_EQ(plan.buttons[0].actionIndex, indexOf("acDoValidate"));
    EXPECT_EQ(plan.buttons[0].left, 0);
    EXPECT_EQ(plan.buttons[1].actionIndex, indexOf("acInfo"));
    EXPECT_EQ(plan.buttons[1].left, 46);
    EXPECT_EQ(plan.width, 84);
    EXPECT_TRUE(plan.panelVisible);
}

TEST(WrapToolbar, ButtonsThatReachPastTheWidthBeginANewRowWithoutTheGapsBeforeThem)
{
    // Two buttons, a gap, three buttons: offsets 0, 38, 84, 122, 160.
    const ToolbarPlan plan
        = PlanToolbar({"acDoValidate", "acDoShutdown", "-", "AcSweepOff", "acSweepOn", "acDoSweep"},
                      kActionNames);
    const auto places = [](const WrappedToolbar &wrapped) {
        std::vector<std::pair<int, int>> result;
        for (const ToolbarPlace &place : wrapped.places)
            result.emplace_back(place.left, place.top);
        return result;
    };
    // A button needs 36 of its step of 38: the last one starts at 160 and fits 196, but not 195.
    // At width 100 the third would reach 84 + 36 = 120, so it starts the next row at 0, 38 further
    // down. A width below 36 leaves the plan in one row.
    const struct
    {
        int width;
        std::vector<std::pair<int, int>> places;
        int rows;
    } cases[] = {
        {196, {{0, 0}, {38, 0}, {84, 0}, {122, 0}, {160, 0}}, 1}, // fits exactly
        {195, {{0, 0}, {38, 0}, {84, 0}, {122, 0}, {0, 38}}, 2},
        {100, {{0, 0}, {38, 0}, {0, 38}, {38, 38}, {0, 76}}, 3}, // the gap falls away
        {36, {{0, 0}, {0, 38}, {0, 76}, {0, 114}, {0, 152}}, 5},
        {35, {{0, 0}, {38, 0}, {84, 0}, {122, 0}, {160, 0}}, 1}, // not laid out yet
        {0, {{0, 0}, {38, 0}, {84, 0}, {122, 0}, {160, 0}}, 1},
    };
    for (const auto &c : cases) {
        const WrappedToolbar wrapped = WrapToolbar(plan, c.width);
        EXPECT_EQ(places(wrapped), c.places) << "width " << c.width;
        EXPECT_EQ(wrapped.rows, c.rows) << "width " << c.width;
    }
    // Gaps alone still count as one row, even where they are wider than the space: 16 against 10.
    EXPECT_EQ(WrapToolbar(PlanToolbar({"-", "-"}, kActionNames), 10).rows, 1);
}

TEST(PlanToolbar, ThePanelShowsForOneButtonOrFiveGaps)
{
    // Four gaps give 32 and leave the panel hidden; five gaps give 40 and one button 38, and both
    // show it.
    const struct
    {
        std::vector<std::string> values;
        int width;
        bool visible;
    } cases[] = {
        {{}, 0, false},
        {{"-", "-", "-", "-"}, 32, false},
        {{"-", "-", "-", "-", "-"}, 40, true},
        {{"ACSWEEPOFF"}, 38, true},
        {{"unknown", "acSweepOn "}, 0, false}, // names are not trimmed
    };
    for (const auto &c : cases) {
        const ToolbarPlan plan = PlanToolbar(c.values, kActionNames);
        EXPECT_EQ(plan.width, c.width) << ::testing::PrintToString(c.values);
        EXPECT_EQ(plan.panelVisible, c.visible) << ::testing::PrintToString(c.values);
    }
}

TEST(PlanToolbar, ANameMayRepeat)
{
    const ToolbarPlan plan = PlanToolbar({"acRepair", "acRepair"}, kActionNames);
    ASSERT_EQ(plan.buttons.size(), 2u);
    EXPECT_EQ(plan.buttons[1].left, 38);
}

TEST(DatabaseNames, SortIgnoringLetterCase)
{
    // The slash sorts before the letters and the umlaut after them, as its bytes lie above ASCII.
    std::vector<std::string> names = {"b.gdb", "A.gdb", "a.gdb", "C.gdb", "äx.fdb", "/z.fdb"};
    std::sort(names.begin(), names.end(), DatabaseNameLess);
    EXPECT_EQ(names,
              (std::vector<std::string> {"/z.fdb", "A.gdb", "a.gdb", "b.gdb", "C.gdb", "äx.fdb"}));
    // A name that differs only in letter case goes in front of its equal: "B.GDB" gets the place
    // of "b.gdb".
    EXPECT_EQ(SortedInsertPosition(names, "B.GDB"), 3u);
    EXPECT_EQ(SortedInsertPosition(names, "zz"), 5u);
    EXPECT_EQ(SortedInsertPosition({}, "x"), 0u);
}

namespace {

// A name fails by itself where it names nothing, a folder or a file that is no database; names on
// a server are not looked at.
TEST(MainWindowRules, NamesThatFailByThemselvesAreNotRemembered)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("wk-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The temporary stream closes at the end of the statement, so the text is on the disk
        // before the name is checked.
        std::ofstream(folder / "notiz.fdb") << "keine Datenbank, nur Text in einer Datei\n";
    }
    // The same missing path fails as a local name and passes behind "localhost:", so the prefix
    // alone decides whether the disk is asked.
    const struct
    {
        std::string name;
        bool fails;
    } cases[] = {
        {(folder / "fehlt.fdb").string(), true},
        {folder.string(), true},
        {(folder / "notiz.fdb").string(), true},
        {"srv01:/gibt/es/hier/nicht.fdb", false},
        {"localhost:" + (folder / "fehlt.fdb").string(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameItselfFails(c.name), c.fails) << c.name;
    std::filesystem::remove_all(folder);
}

} // namespace
