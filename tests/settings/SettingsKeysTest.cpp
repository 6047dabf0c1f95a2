#include "settings/SettingsKeys.h"
#include "SettingsStoreFixture.h"
#include "platform/TextRules.h"
#include "settings/MemIniFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsKeys : public SettingsStoreFixture
{
protected:
    // The file of a row's kind as it stands on disk.
    std::string pathOf(SettingsFileKind file)
    {
        return file == SettingsFileKind::eShared ? workingFolder + "Setting.Ini"
                                                 : programFolder + "wartungskonsole.ini";
    }
};

std::string textOf(std::string_view text)
{
    return std::string(text);
}

// Two rows naming one section and key of one file would let two readers disagree about its default;
// a family's section belongs to its family alone.
TEST_F(SettingsKeys, EachSectionAndKeyIsNamedOnce)
{
    for (std::size_t first = 0; first < kSettingKeys.size(); ++first) {
        const SettingKey &one = *kSettingKeys[first];
        for (std::size_t second = first + 1; second < kSettingKeys.size(); ++second) {
            const SettingKey &other = *kSettingKeys[second];
            EXPECT_FALSE(one.file == other.file
                         && platform::EqualsIgnoringCase(textOf(one.section), textOf(other.section))
                         && platform::EqualsIgnoringCase(textOf(one.key), textOf(other.key)))
                << one.section << " " << one.key;
        }
        for (const SettingSection *family : kSettingSections)
            EXPECT_FALSE(platform::EqualsIgnoringCase(textOf(one.section), textOf(family->section)))
                << one.key << " stands in the family " << family->section;
    }
    for (std::size_t first = 0; first < kSettingSections.size(); ++first)
        for (std::size_t second = first + 1; second < kSettingSections.size(); ++second)
            EXPECT_FALSE(platform::EqualsIgnoringCase(textOf(kSettingSections[first]->section),
                                                      textOf(kSettingSections[second]->section)));
}

// Every row, missing from its file, reads as its default and is written there with it, in its own
// file and nowhere else; Booleans the same through the Boolean read.
TEST_F(SettingsKeys, EveryRowMissingReadsAndWritesItsDefaultInItsFile)
{
    // Both files empty: without Global, the program INI file is the one in the program's folder.
    writeWorkingFile("Setting.Ini", "");
    writeProgramFile("wartungskonsole.ini", "");
    ASSERT_TRUE(OpenSettings());
    for (const SettingKey *key : kSettingKeys) {
        const std::string defaultValue = SettingDefaultOf(*key);
        if (key->rule == SettingDefault::eProgramFolder)
            EXPECT_EQ(defaultValue, programFolder) << key->key;
        if (key->defaultText == "True" || key->defaultText == "False")
            EXPECT_EQ(ReadSettingBool(*key), key->defaultText == "True") << key->key;
        else
            EXPECT_EQ(ReadSetting(*key), defaultValue) << key->key;
    }
    CloseSettings();
    EXPECT_TRUE(messages.errors.empty());

    const MemIniFile shared(pathOf(SettingsFileKind::eShared));
    const MemIniFile program(pathOf(SettingsFileKind::eProgram));
    for (const SettingKey *key : kSettingKeys) {
        const MemIniFile &own = key->file == SettingsFileKind::eShared ? shared : program;
        const MemIniFile &other = key->file == SettingsFileKind::eShared ? program : shared;
        EXPECT_EQ(own.ReadString(textOf(key->section), textOf(key->key), "#missing#"),
                  SettingDefaultOf(*key))
            << key->section << " " << key->key;
        EXPECT_EQ(other.ReadString(textOf(key->section), textOf(key->key), "#missing#"),
                  "#missing#")
            << key->section << " " << key->key;
    }
}

// What a row's writer writes, its reader reads back; a family's entries likewise.
TEST_F(SettingsKeys, WritesAreReadBackThroughTheTable)
{
    installBoth();
    ASSERT_TRUE(OpenSettings());
    WriteSetting(kAdminUserKey, "wartung");
    WriteSetting(kHealthGapKey, "250");
    WriteSettingEntry(kRunDurationsSection, "acDoBackup /data/kunde.fdb", "1200");
    WriteSettingEntry(kToolbarSection, "1", "acDoBackup");
    CloseSettings();
    ASSERT_TRUE(OpenSettings());
    EXPECT_EQ(ReadSetting(kAdminUserKey), "wartung");
    EXPECT_EQ(ReadSetting(kHealthGapKey), "250");
    EXPECT_EQ(ReadSettingEntry(kRunDurationsSection, "acDoBackup /data/kunde.fdb"), "1200");
    EXPECT_EQ(ReadSettingEntry(kRunDurationsSection, "acDoBackup /data/lager.fdb"), "");
    std::vector<std::string> toolbar;
    ReadSettingSection(kToolbarSection, toolbar);
    EXPECT_EQ(toolbar, std::vector<std::string> {"1=acDoBackup"});
    CloseSettings();
    EXPECT_NE(workingFile("Setting.Ini").find("[interbase]\nAdminUser=wartung\n"),
              std::string::npos);
    EXPECT_NE(workingFile("wartungskonsole.ini").find("[Zustand]\nAbstand=250\n"),
              std::string::npos);
}

TEST(SettingNumbers, AreTheDecimalDefaultsOfNumericRows)
{
    EXPECT_EQ(SettingNumber(kHealthGapKey), 100000u);
    EXPECT_EQ(SettingNumber(kHealthAgeKey), 60u);
    EXPECT_EQ(SettingNumber(kAdminUserKey), 0u);
}

} // namespace
