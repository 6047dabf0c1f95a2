/*
 * Checks the helpers that read, write and delete INI entries through a file object that may be
 * null, together with Boolean parsing and the splitting of key=value lines. Most tests store a
 * short INI text in a temporary folder, load it into a MemIniFile and then compare both the
 * returned value and the file's text, because a read can itself change the file. Problems arrive
 * through a callback that collects messages, which tells a silent default from a reported one. Two
 * tests use DirectIniFile, one to look at the disk and one to make a write fail.
 */
#include "settings/IniValues.h"
#include "SettingsTestSupport.h"
#include "settings/DirectIniFile.h"
#include "settings/MemIniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The callback captures this, so it must not outlive the fixture. GoogleTest builds a new fixture
// for each test, so messages starts empty every time.
class IniValuesTest : public ::testing::Test
{
protected:
    TempFolder folder;
    std::vector<std::string> messages;
    IniErrorCallback callback = [this](const std::string &message) { messages.push_back(message); };

    std::unique_ptr<MemIniFile> fileWith(const std::string &bytes)
    {
        // The bytes go to disk first because MemIniFile is built from a path.
        folder.Write("Setting.Ini", bytes);
        return std::make_unique<MemIniFile>(folder.File("Setting.Ini"));
    }
};

TEST(ParseIniBool, UnderstandsTheBooleanTexts)
{
    // Case and surrounding blanks, tabs and carriage returns do not matter, and -1 counts as true
    // just as 1 does.
    const std::pair<const char *, bool> cases[] = {
        {" true ", true},   {"TRUE", true},   {"-1", true}, {"1", true},
        {"\tTrue\r", true}, {"false", false}, {"0", false}, {"FALSE", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ParseIniBool(text), expected) << '"' << text << '"';
}

TEST(ParseIniBool, RejectsEverythingElse)
{
    // Numbers are not evaluated: 2 is not true and -0 is not false. Truee shows that a matching
    // beginning is not enough.
    for (const char *text : {"yes", "2", "", "-0", "Truee", "no"}) {
        try {
            ParseIniBool(text);
            ADD_FAILURE() << '"' << text << "\" was accepted";
        } catch (const IniConversionError &error) {
            EXPECT_STREQ(error.what(), "Ungütiger BooleanWert");
        }
    }
    EXPECT_EQ(IniBoolText(true), "True");
    EXPECT_EQ(IniBoolText(false), "False");
}

TEST_F(IniValuesTest, UnreadableBooleanIsResetAndReportedOnce)
{
    for (const char *stored : {"yes", "2", ""}) {
        // The rounds share one fixture, so without this the count of one below would include
        // messages from earlier rounds.
        messages.clear();
        auto file = fileWith(std::string("[interbase]\nisVersion7=") + stored + "\n");
        EXPECT_TRUE(ReadIniBool(file.get(), callback, "interbase", "isVersion7", true)) << stored;
        EXPECT_EQ(file->ReadString("interbase", "isVersion7", "-"), "True");
        // A missing key gives its default without a message, so the count stays at the one message
        // for isVersion7.
        EXPECT_FALSE(ReadIniBool(file.get(), callback, "interbase", "Other", false));
        ASSERT_EQ(messages.size(), 1u) << stored;
        EXPECT_EQ(messages[0],
                  "Beim Lesen des Ini-Eintrag [interbase]isVersion7 trat ein Fehler aus. "
                  "Der Eintrag wird auf den Standardwert zurückgesetzt. Dieser Fehler "
                  "wird beim nächsten Programmstart behoben.");
        // The corrected entry reads without a message.
        EXPECT_TRUE(ReadIniBool(file.get(), callback, "interbase", "isVersion7", false));
        // The read just above passes false as default, so its true can only come from the stored
        // True.
        EXPECT_EQ(messages.size(), 1u);
    }
}

TEST_F(IniValuesTest, MissingKeysAreCreatedWithTheirDefaultsInTheOrderRead)
{
    auto file = fileWith("[interbase]\n");
    EXPECT_EQ(ReadIniString(file.get(), callback, "interbase", "OutputText", ""), "");
    EXPECT_EQ(ReadIniString(file.get(), callback, "interbase", "BackupPath", "/prog/"), "/prog/");
    EXPECT_TRUE(ReadIniBool(file.get(), callback, "interbase", "isVersion7", true));
    EXPECT_FALSE(ReadIniBool(file.get(), callback, "CodeSite", "Aktiv", false));
    EXPECT_TRUE(messages.empty());
    // Reads append keys in call order and create the section CodeSite when it is first needed.
    // Text() ends each section with a blank line, the last one included.
    EXPECT_EQ(file->Text(), "[interbase]\nOutputText=\nBackupPath=/prog/\nisVersion7=True\n\n"
                            "[CodeSite]\nAktiv=False\n\n");
    // A key present with an empty value is not missing any more.
    EXPECT_EQ(ReadIniString(file.get(), callback, "interbase", "OutputText", "other"), "");
}

TEST_F(IniValuesTest, TheMissingKeyMarkerCountsAsMissing)
{
    // The marker is compared with its case: #empty# is replaced by the default d, while #EMPTY# is
    // an ordinary value.
    auto file = fileWith("[A]\nk=#empty#\nl=#EMPTY#\nm= kept as is \n");
    EXPECT_EQ(ReadIniString(file.get(), callback, "A", "k", "d"), "d");
    EXPECT_EQ(file->ReadString("A", "k", "-"), "d");
    EXPECT_EQ(ReadIniString(file.get(), callback, "A", "l", "d"), "#EMPTY#");
}

TEST_F(IniValuesTest, EmptySectionOrKeyReturnsTheDefaultAndWritesNothing)
{
    auto file = fileWith("[A]\nk=v\n");
    EXPECT_EQ(ReadIniString(file.get(), callback, "", "k", "d"), "d");
    EXPECT_EQ(ReadIniString(file.get(), callback, "A", "", "d"), "d");
    // Only the closing blank line from Text() differs from the input, so neither read added an
    // entry.
    EXPECT_EQ(file->Text(), "[A]\nk=v\n\n");
}

TEST_F(IniValuesTest, WithoutAFileEveryReadGivesItsDefault)
{
    // The old content proves that the section read clears the list even when there is no file.
    std::vector<std::string> list {"left over"};
    EXPECT_EQ(ReadIniString(nullptr, callback, "A", "k", "d"), "d");
    EXPECT_TRUE(ReadIniBool(nullptr, callback, "A", "k", true));
    EXPECT_FALSE(ReadIniBool(nullptr, callback, "A", "k", false));
    ReadIniSection(nullptr, callback, "A", list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(IniSectionExists(nullptr, callback, "A"));
    WriteIniString(nullptr, callback, "A", "k", "v");
    EraseIniSection(nullptr, callback, "A");
    DeleteIniKey(nullptr, callback, "A", "k");
    ResetIniEntry(nullptr, callback, "A", "k", "v");
    EXPECT_TRUE(messages.empty());
}

TEST_F(IniValuesTest, ReadingAMissingSectionLeavesItEmptyInTheFile)
{
    auto file = fileWith("[A]\nk=v\n");
    std::vector<std::string> list {"left over"};
    ReadIniSection(file.get(), callback, "Buttons", list);
    EXPECT_TRUE(list.empty());
    // Section lookup ignores case, yet the header keeps the spelling of the read that created it,
    // here Buttons.
    EXPECT_TRUE(IniSectionExists(file.get(), callback, "buttons"));
    EXPECT_EQ(file->Text(), "[A]\nk=v\n\n[Buttons]\n\n");

    ReadIniSection(file.get(), callback, "a", list);
    EXPECT_EQ(list, std::vector<std::string> {"k=v"});
}

TEST_F(IniValuesTest, SectionsAndKeysAreErasedAndDeleted)
{
    auto file = fileWith("[A]\nk=v\nl=w\n\n[B]\nx=1\n");
    // Both names differ in case from the stored ones and still match. Section A loses k and gains
    // m at its end, and B goes together with its header.
    DeleteIniKey(file.get(), callback, "a", "K");
    EraseIniSection(file.get(), callback, "b");
    WriteIniString(file.get(), callback, "A", "m", "z");
    EXPECT_EQ(file->Text(), "[A]\nl=w\nm=z\n\n");
}

TEST_F(IniValuesTest, ReadingAMissingSectionOfTheProgramFileWritesItsHeader)
{
    folder.Write("wartungskonsole.ini", "[System]\nx=1\n");
    DirectIniFile file(folder.File("wartungskonsole.ini"));
    std::vector<std::string> list;
    ReadIniSection(&file, callback, "Datenbanken", list);
    EXPECT_TRUE(list.empty());
    // The disk is read while the DirectIniFile still exists, so the header must be written during
    // the read and not on destruction.
    EXPECT_EQ(folder.Read("wartungskonsole.ini"), "[System]\nx=1\n\n[Datenbanken]\n");
}

TEST_F(IniValuesTest, AFailureWhileResettingABooleanReachesTheCaller)
{
    folder.Write("wartungskonsole.ini", "[System]\nDatumsformatDeutschErzwingen=vielleicht\n");
    DirectIniFile file(folder.File("wartungskonsole.ini"));
    // This has to come after the file is set up and before the read, so that it affects only the
    // write that resets the entry.
    FileSizeLimit limit(10);
    // The stored vielleicht is no Boolean, so the read tries to store the default. That failure is
    // thrown to the caller instead of becoming a message.
    EXPECT_THROW(ReadIniBool(&file, callback, "System", "DatumsformatDeutschErzwingen", false),
                 IniFileError);
    EXPECT_TRUE(messages.empty());
}

} // namespace

TEST(EntryValue, OnlyTheFirstEqualsSignSeparates)
{
    // The split is at the first equals sign, so the one inside the path stays in the value. Text
    // without any equals sign comes back whole.
    EXPECT_EQ(EntryValue("3=srv:c:\\a=b.gdb"), "srv:c:\\a=b.gdb");
    EXPECT_EQ(EntryValue("1="), "");
    EXPECT_EQ(EntryValue("no equals sign"), "no equals sign");
    EXPECT_EQ(EntryValues({"1=acDoValidate", "2=-"}),
              (std::vector<std::string> {"acDoValidate", "-"}));
}
