#include "cli/TerminalUserInterface.h"
#include "cli/PrintingMessagesList.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(TerminalUserInterface, DrawsTheProgressLineOnATerminalAndWipesItBeforeMessages)
{
    std::ostringstream out;
    std::ostringstream progress;
    std::uint32_t now = 0;
    TerminalUserInterface ui(out, progress, true, false, [&now] { return now; });
    PrintingMessagesList messages(out);
    messages.SetBeforeLine([&ui] { ui.ClearProgressLine(); });

    ui.ShowProgress("Bitte warten...", 4, 0);
    EXPECT_EQ(progress.str(), "\r\033[KBitte warten... 0/4  Verbleibende Zeit: unbekannt");
    messages.Add("Überprüfe a.fdb");
    now = 20000;
    ui.StepProgress(1);
    EXPECT_EQ(progress.str(), "\r\033[KBitte warten... 0/4  Verbleibende Zeit: unbekannt\r\033[K"
                              "\r\033[KBitte warten... 1/4  Verbleibende Zeit: 60 Sekunden");
    ui.CloseProgress();
    EXPECT_EQ(ui.ShowMessage(UserInterface::MessageKind::Information,
                             "4 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen", UserInterface::Buttons::Ok),
              UserInterface::Answer::Ok);
    EXPECT_EQ(out.str(), "Überprüfe a.fdb\n4 erfolgreich, davon 0 mit Warnung, 0 fehlgeschlagen\n");
    EXPECT_FALSE(ui.ShowedError());
}

TEST(TerminalUserInterface, ShowsNoProgressWhenStandardErrorIsNoTerminal)
{
    std::ostringstream out;
    std::ostringstream progress;
    TerminalUserInterface ui(out, progress, false, false);
    ui.ShowProgress("Bitte warten...", 2, 0);
    ui.StepProgress(1);
    ui.CloseProgress();
    EXPECT_EQ(progress.str(), "");
}

TEST(TerminalUserInterface, QuestionsAreAnsweredFromTheConfirmationWithoutBeingPrinted)
{
    std::ostringstream out;
    std::ostringstream progress;
    TerminalUserInterface unconfirmed(out, progress, false, false);
    TerminalUserInterface confirmed(out, progress, false, true);
    using UI = UserInterface;
    EXPECT_EQ(unconfirmed.ShowMessage(UI::MessageKind::Warning, "Fortfahren?", UI::Buttons::YesNo),
              UI::Answer::No);
    EXPECT_EQ(confirmed.ShowMessage(UI::MessageKind::Warning, "Fortfahren?", UI::Buttons::YesNo),
              UI::Answer::Yes);
    for (const auto buttons : {UI::Buttons::YesNoDefaultNo, UI::Buttons::YesNoCancel}) {
        EXPECT_EQ(unconfirmed.ShowMessage(UI::MessageKind::Warning, "Fortfahren?", buttons),
                  UI::Answer::No);
        EXPECT_EQ(confirmed.ShowMessage(UI::MessageKind::Warning, "Fortfahren?", buttons),
                  UI::Answer::Yes);
    }
    EXPECT_EQ(out.str(), "");
}

} // namespace
