// The database name rules on arbitrary names:
// - the server prefix leads the name and ends in a colon or slash, and the backup service splits
//   every name by the same rule;
// - folder part and file-name part make up the name, and a replaced extension keeps the folder;
// - the gbak file arguments of names without a double quote reach gbak as exactly the expected
//   words: a name never turns into a further argument.
#include "fuzz/FuzzSupport.h"
#include "operations/DatabaseNames.h"
#include "platform/CommandLine.h"
#include "server/BackupServiceRunner.h"
#include "server/ServerPrefix.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size()
           && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void checkPrefix(const std::string &name)
{
    const std::string prefix = GetServerPrefix(name);
    const ServiceTarget target = SplitServiceDatabaseName(name);
    FUZZ_CHECK(target.serverPrefix == prefix);
    FUZZ_CHECK(prefix + target.databaseName == name);
    if (!prefix.empty())
        FUZZ_CHECK(prefix.back() == ':' || prefix.back() == '/');
}

void checkFileNameRules(const std::string &name, const std::string &extension)
{
    const std::string folder = FolderPart(name);
    const std::string file = FileNamePart(name);
    FUZZ_CHECK(folder + file == name);
    FUZZ_CHECK(file.find_first_of("\\/:") == std::string::npos);
    const std::string stripped = StripServerAndDrive(name);
    FUZZ_CHECK(endsWith(name, stripped));
    FUZZ_CHECK(stripped.find(':') == std::string::npos);

    const std::string replaced = ReplaceExtension(name, extension);
    FUZZ_CHECK(startsWith(replaced, folder));
    if (extension.find_first_of("\\/:") == std::string::npos) {
        FUZZ_CHECK(FolderPart(replaced) == folder);
        FUZZ_CHECK(endsWith(replaced, extension));
        if (!extension.empty() && extension.front() == '.'
            && extension.find('.', 1) == std::string::npos)
            FUZZ_CHECK(ReplaceExtension(replaced, extension) == replaced);
    }
    FUZZ_CHECK(ServiceBackupPath(name, "x.Bak") == folder + "x.Bak");
}

void checkGbakWords(const std::string &database, const std::string &backup, bool backupDirection,
                    bool isVersion7)
{
    const std::string files = BuildGbakFiles(database, backup, backupDirection, isVersion7);
    FUZZ_CHECK(!files.empty() && files.back() == ' ');
    const std::string prefix = GetServerPrefix(database);
    if (database.find('"') != std::string::npos || backup.find('"') != std::string::npos
        || prefix.find_first_of(" \t") != std::string::npos)
        return;

    std::vector<std::string> expected;
    std::string databaseWord = database;
    std::string backupWord = backup;
    if (startsWith(files, " -se ")) {
        FUZZ_CHECK(isVersion7 && !prefix.empty());
        expected = {"-se", ServiceManagerName(prefix)};
        // Each name loses the database's prefix where it matches letter for letter.
        for (std::string *word : {&databaseWord, &backupWord}) {
            const size_t at = prefix.empty() ? std::string::npos : word->find(prefix);
            if (at != std::string::npos)
                word->erase(at, prefix.size());
        }
    }
    expected.push_back(backupDirection ? databaseWord : backupWord);
    expected.push_back(backupDirection ? backupWord : databaseWord);
    FUZZ_CHECK(platform::SplitCommandLine(files) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const bool backupDirection = data.ConsumeBool();
    const bool isVersion7 = data.ConsumeBool();
    const std::string extension = data.ConsumeRandomLengthString(8);
    const std::string backup = data.ConsumeRandomLengthString(64);
    const std::string name = data.ConsumeRemainingBytesAsString();
    checkPrefix(name);
    checkPrefix(backup);
    checkFileNameRules(name, extension);
    checkGbakWords(name, backup, backupDirection, isVersion7);
    return 0;
}
