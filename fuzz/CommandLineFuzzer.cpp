// The command-line splitting on arbitrary text, and the way a gfix line reaches the tool:
// - no word ever holds a double quote, and words quoted and joined again split into the same words;
// - whatever the database name (without a double quote) and the password hold, the tool gets the
//   options, the user and the name as separate words, the name as one word, and never the password.
#include "fuzz/FuzzSupport.h"
#include "operations/ToolCommands.h"
#include "platform/CommandLine.h"
#include "runs/ToolRunner.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

void checkSplitting(const std::string &commandLine)
{
    const std::vector<std::string> words = platform::SplitCommandLine(commandLine);
    std::string joined;
    for (const auto &word : words) {
        FUZZ_CHECK(word.find('"') == std::string::npos);
        joined += (joined.empty() ? "\"" : " \"") + word + "\"";
    }
    FUZZ_CHECK(platform::SplitCommandLine(joined) == words);
}

void checkGfixLine(const std::string &user, const std::string &password,
                   const std::string &database)
{
    if (user.empty() || user.find_first_of(" \t\"") != std::string::npos
        || database.find('"') != std::string::npos)
        return;
    MaintenanceState state;
    state.toolsFolder = "/usr/bin/";
    state.adminUser = user;
    state.adminPassword = password;
    const std::string commandLine = GfixCommandLine(state, "-h 0", database);
    const auto [visible, hadPassword] = ToolRunner::CutPasswordSwitch(commandLine, password);
    FUZZ_CHECK(hadPassword);
    const std::vector<std::string> expected {"/usr/bin/gfix", "-h", "0", "-User", user, database};
    FUZZ_CHECK(platform::SplitCommandLine(visible) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const std::string user = data.ConsumeRandomLengthString(16);
    const std::string password = data.ConsumeRandomLengthString(24);
    const std::string text = data.ConsumeRemainingBytesAsString();
    checkSplitting(text);
    checkGfixLine(user, password, text);
    return 0;
}
