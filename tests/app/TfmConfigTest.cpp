#include "app/gui/TfmConfig.h"
#include "settings/SettingsStoreFixture.h"
#include "settings/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The main window's action list: name and caption.
const std::vector<std::pair<const char *, const char *>> kActions = {
    {"AcSweepOff", "Autom. Aufräumen (Sweep) &deaktivieren"},
    {"acSweepOn", "Autom. Aufräumen (Sweep) &aktivieren"},
    {"acDoSweep", "Manueller &Sweep"},
    {"acDoShutdown", "&Alle Benutzer trennen"},
    {"acDoValidate", "Auf &Fehler prüfen"},
    {"acDoRestruct", "&Neuaufbau"},
    {"acStopServer", "Interbase Dienst beenden (nur NT)"},
    {"acStartServer", "Interbase Dienst starten (nur NT)"},
    {"acRepair", "&Reparieren"},
    {"acDoBackup", "&Sichern"},
    {"acDoRestore", "&Wiederherstellen"},
    {"acViewLog", "&Anzeigen"},
    {"acDeleteLog", "&Löschen"},
    {"acInfo", "&Info"},
};

const QString kSeparator = QStringLiteral("----------");

QString shown(const char *caption)
{
    return QString::fromUtf8(caption).remove(QLatin1Char('&'));
}

std::vector<ConfigAction> mainWindowActions()
{
    std::vector<ConfigAction> actions;
    for (const auto &[name, caption] : kActions)
        actions.push_back({name, QString::fromUtf8(caption)});
    return actions;
}

const std::string kInterbase
    = "[interbase]\nOutputText=/old/Output.Txt\nTempPath=/old/temp/\n"
      "BackupPath=/old/backup/\nPath=/old/bin/\nLogfile=/old/firebird.log\n";

class ConfigDialog : public SettingsStoreFixture
{
protected:
    ConfigFolders folders {"/old/bin/", "/old/firebird.log", "/old/temp/", "/old/backup/",
                           "/old/Output.Txt"};

    // Installs the settings with this Buttons section (entries, one a line) and loads the window
    // positions as the main window does.
    void install(const std::string &buttons, const std::string &positions = "")
    {
        installBoth("[INI-DATEI]\nGlobal=.\n" + kInterbase + "[Buttons]\n" + buttons
                    + "[Fensterpositionen]\n" + positions);
        ASSERT_TRUE(OpenSettings());
        LoadLayoutLists();
        CloseSettings();
    }

    std::unique_ptr<TfmConfig> open(std::vector<ConfigAction> actions = mainWindowActions())
    {
        auto dialog = std::make_unique<TfmConfig>(actions, folders);
        dialog->show();
        return dialog;
    }

    template<typename Widget>
    static Widget &control(TfmConfig &dialog, const char *name)
    {
        auto *widget = dialog.findChild<Widget *>(QLatin1String(name));
        if (!widget)
            throw std::runtime_error(std::string("no control ") + name);
        return *widget;
    }
    static QListWidget &lbAvail(TfmConfig &dialog)
    {
        return control<QListWidget>(dialog, "lbAvail");
    }
    static QListWidget &lbUse(TfmConfig &dialog) { return control<QListWidget>(dialog, "lbUse"); }
    static QToolButton &button(TfmConfig &dialog, const char *name)
    {
        return control<QToolButton>(dialog, name);
    }
    static QLineEdit &edit(TfmConfig &dialog, const char *name)
    {
        return control<QLineEdit>(dialog, name);
    }

    static QStringList texts(const QListWidget &list)
    {
        QStringList result;
        for (int row = 0; row < list.count(); ++row)
            result << list.item(row)->text();
        return result;
    }

    // Clicks an entry with the mouse, as the user does.
    static void click(QListWidget &list, int row)
    {
        list.parentWidget()->window()->activateWindow();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row)).center());
    }
    // The system's sequence: the first click, then the double click.
    static void doubleClick(QListWidget &list, int row)
    {
        const QPoint centre = list.visualItemRect(list.item(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    }
    static void press(QToolButton &button) { QTest::mouseClick(&button, Qt::LeftButton); }

    // The four picture buttons' enabled states: add, remove, up, down.
    static std::vector<bool> states(TfmConfig &dialog)
    {
        return {button(dialog, "sbAdd").isEnabled(), button(dialog, "sbRemove").isEnabled(),
                button(dialog, "sbUp").isEnabled(), button(dialog, "sbDown").isEnabled()};
    }

    std::string shared(const std::string &section, const std::string &key)
    {
        if (!OpenSettings())
            return "<no settings>";
        const std::string value = ReadSharedString(section, key, "<missing>");
        CloseSettings();
        return value;
    }
    std::vector<std::string> sharedSection(const std::string &section)
    {
        std::vector<std::string> entries;
        if (OpenSettings()) {
            ReadSharedSection(section, entries);
            CloseSettings();
        }
        return entries;
    }
};

QStringList availableWithout(std::initializer_list<const char *> used)
{
    QStringList result {kSeparator};
    for (const auto &[name, caption] : kActions) {
        if (std::find_if(used.begin(), used.end(),
                         [&](const char *other) { return std::string(other) == name; })
            == used.end())
            result << shown(caption);
    }
    return result;
}

TEST_F(ConfigDialog, OpensOnTheFirstPageWithTheMainWindowsValues)
{
    install("1=acDoValidate\n");
    auto dialog = open();

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Konfiguration"));
    // The given size, wider only where the button lists need it for their longest entry.
    EXPECT_EQ(dialog->height(), 299);
    EXPECT_GE(dialog->width(), 447);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const auto &pc = control<QTabWidget>(*dialog, "pc");
    EXPECT_EQ(pc.currentWidget()->objectName(), QStringLiteral("tsAllgemein"));
    EXPECT_EQ(pc.tabText(0), QStringLiteral("Lokale Einstellungen"));
    EXPECT_EQ(pc.tabText(1), QStringLiteral("Schaltflächen"));
    EXPECT_EQ(edit(*dialog, "edIBBin").text(), QStringLiteral("/old/bin/"));
    EXPECT_EQ(edit(*dialog, "edIBLog").text(), QStringLiteral("/old/firebird.log"));
    EXPECT_EQ(edit(*dialog, "edBackup").text(), QStringLiteral("/old/backup/"));
    EXPECT_EQ(edit(*dialog, "edTemp").text(), QStringLiteral("/old/temp/"));
    EXPECT_EQ(edit(*dialog, "edOutput").text(), QStringLiteral("/old/Output.Txt"));
    EXPECT_FALSE(control<QCheckBox>(*dialog, "cbTemp").isChecked());
    EXPECT_FALSE(control<QCheckBox>(*dialog, "cbOutput").isChecked());
    EXPECT_EQ(button(*dialog, "sbOK").text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(button(*dialog, "sbCancel").text(), QStringLiteral("&Abbrechen"));
    // Nothing is selected yet, so no picture button works.
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, false, false, false}));
    EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(ConfigDialog, ListsAreBuiltFromSectionButtons)
{
    struct Case
    {
        const char *buttons;
        QStringList used;
        std::initializer_list<const char *> placed;
    };
    const QString validate = shown("Auf &Fehler prüfen");
    const QString shutdown = shown("&Alle Benutzer trennen");
    const QString info = shown("&Info");
    const Case cases[] = {
        {"1=acDoValidate\n2=-\n3=acDoShutdown\n",
         {validate, kSeparator, shutdown},
         {"acDoValidate", "acDoShutdown"}},
        // Letter case ignored; a second mention, an unknown name and a gap keyed oddly; a line
        // without "=" counts whole.
        {"1=ACDOVALIDATE\n2=acdovalidate\n3=acNichts\n9=-\nacInfo\n4=----------\n",
         {validate, kSeparator, info},
         {"acDoValidate", "acInfo"}},
        // Only the values and their order count, not the keys.
        {"3=acInfo\n1=acDoValidate\n", {info, validate}, {"acInfo", "acDoValidate"}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons);
        install(c.buttons);
        auto dialog = open();
        EXPECT_EQ(texts(lbUse(*dialog)), c.used);
        EXPECT_EQ(texts(lbAvail(*dialog)), availableWithout(c.placed));
    }
}

TEST_F(ConfigDialog, AnActionWithoutAPictureIsNotOffered)
{
    install("1=acInfo\n2=acDoValidate\n");
    std::vector<ConfigAction> actions = mainWindowActions();
    actions.back().hasPicture = false; // acInfo

    auto dialog = open(actions);
    EXPECT_EQ(texts(lbUse(*dialog)), QStringList {shown("Auf &Fehler prüfen")});
    EXPECT_FALSE(texts(lbAvail(*dialog)).contains(shown("&Info")));
    EXPECT_EQ(lbAvail(*dialog).count(), 1 + 12);
}

TEST_F(ConfigDialog, TheSeparatorCanBeAddedAnyNumberOfTimes)
{
    install("");
    auto dialog = open();
    QListWidget &available = lbAvail(*dialog);

    click(available, 0);
    EXPECT_EQ(states(*dialog), std::vector<bool>({true, false, false, false}));
    press(button(*dialog, "sbAdd"));
    doubleClick(available, 0);

    EXPECT_EQ(texts(lbUse(*dialog)), QStringList({kSeparator, kSeparator}));
    EXPECT_EQ(available.count(), 1 + 14);
    EXPECT_EQ(available.item(0)->text(), kSeparator);
    // Still selected, so it can go on being added.
    EXPECT_TRUE(button(*dialog, "sbAdd").isEnabled());
}

TEST_F(ConfigDialog, AddingAndRemovingMoveActionsBetweenTheLists)
{
    install("1=acDoValidate\n");
    auto dialog = open();
    QListWidget &available = lbAvail(*dialog);
    QListWidget &used = lbUse(*dialog);
    const QString sweepOff = shown("Autom. Aufräumen (Sweep) &deaktivieren");
    const QString validate = shown("Auf &Fehler prüfen");

    // Double click on the first action: it goes to the end of the used list, out of the other.
    doubleClick(available, 1);
    EXPECT_EQ(texts(used), QStringList({validate, sweepOff}));
    EXPECT_FALSE(texts(available).contains(sweepOff));
    EXPECT_FALSE(button(*dialog, "sbAdd").isEnabled()); // nothing is selected there any more

    // Removing puts an action at the end of the available list, not at its old place.
    click(used, 1);
    press(button(*dialog, "sbRemove"));
    EXPECT_EQ(texts(available).last(), sweepOff);
    doubleClick(used, 0);
    EXPECT_EQ(texts(available).last(), validate);
    EXPECT_EQ(used.count(), 0);
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, false, false, false}));

    // A removed separator is simply gone.
    click(available, 0);
    press(button(*dialog, "sbAdd"));
    doubleClick(used, 0);
    EXPECT_EQ(used.count(), 0);
    EXPECT_EQ(texts(available).count(kSeparator), 1);
    EXPECT_EQ(available.count(), 1 + 14);
}

TEST_F(ConfigDialog, UpAndDownStopAtTheEnds)
{
    install("1=acDoValidate\n2=-\n3=acDoShutdown\n");
    auto dialog = open();
    QListWidget &used = lbUse(*dialog);
    const QString validate = shown("Auf &Fehler prüfen");
    const QString shutdown = shown("&Alle Benutzer trennen");

    click(used, 0);
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, true, false, true}));
    dialog->sbUpClick(); // held to the first place even when called directly
    EXPECT_EQ(texts(used), QStringList({validate, kSeparator, shutdown}));

    press(button(*dialog, "sbDown"));
    EXPECT_EQ(texts(used), QStringList({kSeparator, validate, shutdown}));
    EXPECT_EQ(used.currentRow(), 1);
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, true, true, true}));
    press(button(*dialog, "sbDown"));
    EXPECT_EQ(texts(used), QStringList({kSeparator, shutdown, validate}));
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, true, true, false}));
    dialog->sbDownClick();
    EXPECT_EQ(texts(used), QStringList({kSeparator, shutdown, validate}));

    // A selection changed by the keyboard updates the buttons as well.
    used.setFocus();
    QTest::keyClick(&used, Qt::Key_Up);
    EXPECT_EQ(used.currentRow(), 1);
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, true, true, true}));
    QTest::keyClick(&used, Qt::Key_Home);
    EXPECT_EQ(states(*dialog), std::vector<bool>({false, true, false, true}));
    press(button(*dialog, "sbUp"));
    EXPECT_EQ(texts(used), QStringList({kSeparator, shutdown, validate}));
}

TEST_F(ConfigDialog, SpeichernWritesTheButtonsAndTheFolders)
{
    install("1=acInfo\n2=acRepair\n");
    auto dialog = open();
    QListWidget &available = lbAvail(*dialog);
    // Used becomes: acInfo, separator, acDoValidate (acRepair removed).
    click(lbUse(*dialog), 1);
    press(button(*dialog, "sbRemove"));
    click(available, 0);
    press(button(*dialog, "sbAdd"));
    doubleClick(available, 5); // acDoValidate
    edit(*dialog, "edIBBin").setText(QStringLiteral("/opt/firebird/bin"));
    edit(*dialog, "edIBLog").setText(QStringLiteral("/var/log/firebird.log"));
    edit(*dialog, "edBackup").setText(QStringLiteral("/srv/backup/"));
    edit(*dialog, "edTemp").setText(QStringLiteral("/var/tmp/"));
    edit(*dialog, "edOutput").setText(QStringLiteral("/var/tmp/out.txt"));

    press(button(*dialog, "sbOK"));

    EXPECT_EQ(dialog->result(), TfmConfig::mrOk);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sharedSection("Buttons"),
              std::vector<std::string>({"1=acInfo", "2=-", "3=acDoValidate"}));
    // Folders apply at once, the tools folder with its trailing separator.
    EXPECT_EQ(folders.toolsFolder, "/opt/firebird/bin/");
    EXPECT_EQ(folders.logFile, "/var/log/firebird.log");
    EXPECT_EQ(folders.backupFolder, "/srv/backup/");
    EXPECT_EQ(folders.tempFolder, "/var/tmp/");
    EXPECT_EQ(folders.outputFile, "/var/tmp/out.txt");
    EXPECT_EQ(shared("interbase", "Path"), "/opt/firebird/bin/");
    EXPECT_EQ(shared("interbase", "Logfile"), "/var/log/firebird.log");
    EXPECT_EQ(shared("interbase", "BackupPath"), "/srv/backup/");
    // Unticked "Speichern" boxes keep the file's temp folder and output file.
    EXPECT_EQ(shared("interbase", "TempPath"), "/old/temp/");
    EXPECT_EQ(shared("interbase", "OutputText"), "/old/Output.Txt");
    EXPECT_TRUE(messages.warnings.empty());
}

// A settings file the Windows program wrote (code page 1252, CR LF): its folders cannot be shown
// exactly on a UTF-8 system, yet "Speichern" writes every field the user did not change back byte
// for byte; the one field changed is written as typed.
TEST_F(ConfigDialog, SpeichernKeepsTheBytesOfEveryFieldTheUserDidNotChange)
{
    const std::string before = "[INI-DATEI]\r\nGlobal=.\r\n\r\n"
                               "[interbase]\r\n"
                               "OutputText=/srv/\xDC"
                               "bung/Output.Txt\r\n"
                               "TempPath=/srv/\xDC"
                               "bung/temp/\r\n"
                               "BackupPath=/srv/Sicherung/\xDC"
                               "bung/\r\n"
                               "Path=/opt/f\xFC"
                               "r/bin/\r\n"
                               "Logfile=/var/log/firebird.log\r\n"
                               "AdminPassword=Passw\xF6rt\r\n\r\n"
                               "[CodeSite]\r\nEinstellungenSetzen=False\r\n\r\n"
                               "[Buttons]\r\n1=acInfo\r\n\r\n"; // erased and written anew last
    installBoth(before);
    ASSERT_TRUE(OpenSettings());
    folders
        = {ReadSharedString("interbase", "Path", ""), ReadSharedString("interbase", "Logfile", ""),
           ReadSharedString("interbase", "TempPath", ""),
           ReadSharedString("interbase", "BackupPath", ""),
           ReadSharedString("interbase", "OutputText", "")};
    CloseSettings();
    ASSERT_EQ(workingFile("Setting.Ini"), before);

    auto dialog = open();
    EXPECT_EQ(edit(*dialog, "edBackup").text(), QString::fromLocal8Bit("/srv/Sicherung/\xDC"
                                                                       "bung/"));
    edit(*dialog, "edIBLog").setText(QStringLiteral("/var/log/Übung.log"));
    control<QCheckBox>(*dialog, "cbTemp").setChecked(true);
    control<QCheckBox>(*dialog, "cbOutput").setChecked(true);
    press(button(*dialog, "sbOK"));

    std::string expected = before;
    expected.replace(expected.find("/var/log/firebird.log"), 21, "/var/log/Übung.log");
    EXPECT_EQ(workingFile("Setting.Ini"), expected);
    EXPECT_EQ(folders.backupFolder, "/srv/Sicherung/\xDC"
                                    "bung/");
    EXPECT_EQ(folders.toolsFolder, "/opt/f\xFC"
                                   "r/bin/");
}

TEST_F(ConfigDialog, TickedSpeichernBoxesWriteTempFolderAndOutputFile)
{
    install("1=acInfo\n");
    auto dialog = open();
    edit(*dialog, "edTemp").setText(QStringLiteral("/var/tmp/"));
    edit(*dialog, "edOutput").setText(QStringLiteral("/var/tmp/out.txt"));
    edit(*dialog, "edIBBin").setText(QStringLiteral("C:"));
    control<QCheckBox>(*dialog, "cbTemp").setChecked(true);
    control<QCheckBox>(*dialog, "cbOutput").setChecked(true);

    dialog->sbOKClick();

    EXPECT_EQ(shared("interbase", "TempPath"), "/var/tmp/");
    EXPECT_EQ(shared("interbase", "OutputText"), "/var/tmp/out.txt");
    EXPECT_EQ(shared("interbase", "Path"), "C:"); // too short for a separator
    EXPECT_EQ(sharedSection("Buttons"), std::vector<std::string>({"1=acInfo"}));
}

TEST_F(ConfigDialog, AnEmptyUsedListLeavesAnEmptySection)
{
    install("1=acInfo\n2=-\n");
    auto dialog = open();
    QListWidget &used = lbUse(*dialog);
    doubleClick(used, 1);
    doubleClick(used, 0);
    ASSERT_EQ(used.count(), 0);

    dialog->sbOKClick();

    const std::string file = workingFile("Setting.Ini");
    const auto header = file.find("[Buttons]");
    ASSERT_NE(header, std::string::npos);
    const std::string afterHeader = file.substr(header + 9);
    EXPECT_TRUE(afterHeader.starts_with("\r\n\r\n") || afterHeader.starts_with("\n\n"))
        << afterHeader;
}

TEST_F(ConfigDialog, AbbrechenLeavesEverythingAsItWas)
{
    install("1=acInfo\n2=-\n");
    auto dialog = open();
    const std::string fileBefore = workingFile("Setting.Ini");
    doubleClick(lbUse(*dialog), 0);
    doubleClick(lbAvail(*dialog), 3);
    edit(*dialog, "edIBBin").setText(QStringLiteral("/elsewhere"));
    edit(*dialog, "edTemp").setText(QStringLiteral("/elsewhere/temp"));
    control<QCheckBox>(*dialog, "cbTemp").setChecked(true);

    press(button(*dialog, "sbCancel"));

    EXPECT_EQ(dialog->result(), TfmConfig::mrCancel);
    EXPECT_EQ(workingFile("Setting.Ini"), fileBefore);
    EXPECT_EQ(folders.toolsFolder, "/old/bin/");
    EXPECT_EQ(folders.tempFolder, "/old/temp/");
    EXPECT_EQ(sharedSection("Buttons"), std::vector<std::string>({"1=acInfo", "2=-"}));
}

TEST_F(ConfigDialog, ThePositionIsRestoredAndRecordedHoweverTheDialogCloses)
{
    struct Way
    {
        const char *name;
        std::function<void(TfmConfig &)> close;
        int result;
    };
    const Way ways[] = {
        {"Speichern", [](TfmConfig &d) { press(button(d, "sbOK")); }, TfmConfig::mrOk},
        {"Abbrechen", [](TfmConfig &d) { press(button(d, "sbCancel")); }, TfmConfig::mrCancel},
        {"system menu", [](TfmConfig &d) { d.close(); }, TfmConfig::mrCancel},
        {"Escape", [](TfmConfig &d) { QTest::keyClick(&d, Qt::Key_Escape); }, TfmConfig::mrCancel},
    };
    int left = 30;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        install("1=acInfo\n", "fmConfig=" + std::to_string(left) + ",40\n");
        TfmConfig dialog(mainWindowActions(), folders);
        EXPECT_EQ(dialog.pos(), QPoint(left, 40));

        QTimer::singleShot(0, &dialog, [&] {
            dialog.move(left + 5, 45);
            way.close(dialog);
        });
        EXPECT_EQ(dialog.exec(), way.result);

        ASSERT_TRUE(OpenSettings());
        SaveLayoutLists();
        CloseSettings();
        EXPECT_EQ(shared("Fensterpositionen", "fmConfig"), std::to_string(left + 5) + ",45");
        left += 10;
    }
}

TEST_F(ConfigDialog, WithoutSettingsFilesTheFoldersStillApply)
{
    // No Setting.Ini at all: a warning on opening and one on "Speichern".
    auto dialog = open();
    EXPECT_EQ(lbUse(*dialog).count(), 0);
    EXPECT_EQ(lbAvail(*dialog).count(), 1 + 14);
    edit(*dialog, "edIBBin").setText(QStringLiteral("/opt/firebird/bin"));
    control<QCheckBox>(*dialog, "cbTemp").setChecked(true);
    doubleClick(lbAvail(*dialog), 1);

    press(button(*dialog, "sbOK"));

    EXPECT_EQ(dialog->result(), TfmConfig::mrOk);
    EXPECT_EQ(folders.toolsFolder, "/opt/firebird/bin/");
    EXPECT_EQ(messages.warnings,
              std::vector<std::string>(2, "Die Setting.Ini konnte nicht gefunden werden."));
    EXPECT_EQ(FileNamesIn(workingFolder), std::vector<std::string>());
    EXPECT_EQ(FileNamesIn(programFolder), std::vector<std::string>());
}

TEST_F(ConfigDialog, WithoutTheProgramIniFileNothingIsSaved)
{
    writeWorkingFile("Setting.Ini",
                     "[INI-DATEI]\nGlobal=.\n" + kInterbase + "[Buttons]\n1=acInfo\n");
    auto dialog = open();
    EXPECT_EQ(lbUse(*dialog).count(), 0);
    edit(*dialog, "edIBBin").setText(QStringLiteral("/opt/firebird/bin"));

    dialog->sbOKClick();

    EXPECT_EQ(folders.toolsFolder, "/opt/firebird/bin/");
    const std::string file = workingFile("Setting.Ini");
    EXPECT_NE(file.find("1=acInfo"), std::string::npos);
    EXPECT_NE(file.find("Path=/old/bin/"), std::string::npos);
    EXPECT_EQ(messages.warnings,
              std::vector<std::string>(2, "Die wartungskonsole.ini konnte nicht gefunden werden."));
}

TEST_F(ConfigDialog, ASettingsFileThatCannotBeWrittenIsReported)
{
    install("1=acInfo\n");
    auto dialog = open();
    const std::string fileBefore = workingFile("Setting.Ini");
    edit(*dialog, "edIBBin").setText(QStringLiteral("/opt/firebird/bin"));
    {
        FileSizeLimit full(16);
        dialog->sbOKClick();
    }

    EXPECT_EQ(dialog->result(), TfmConfig::mrOk);
    EXPECT_EQ(folders.toolsFolder, "/opt/firebird/bin/");
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(workingFile("Setting.Ini"), fileBefore);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
