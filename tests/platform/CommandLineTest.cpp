#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, DoubleQuotesGroupWordsAndAreRemoved)
{
    struct Case
    {
        std::string commandLine;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/usr/bin/gfix -h 0", {"/usr/bin/gfix", "-h", "0"}},
        {"gfix  -sweep\t \"/data/mit blank.fdb\"", {"gfix", "-sweep", "/data/mit blank.fdb"}},
        {"gbak -b \"srv:/a.fdb\" \"/tmp/a.Bak\"  -User sysdba",
         {"gbak", "-b", "srv:/a.fdb", "/tmp/a.Bak", "-User", "sysdba"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"x \"\" y", {"x", "", "y"}},
        {"x \"offen bis zum ende", {"x", "offen bis zum ende"}},
        {"back\\slash \\\"zitat\\\"", {"back\\slash", "\\zitat\\"}},
        {"'einfach' $HOME;|&", {"'einfach'", "$HOME;|&"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.commandLine), c.words) << c.commandLine;
}

} // namespace
