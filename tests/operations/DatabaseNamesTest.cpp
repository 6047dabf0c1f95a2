#include "operations/DatabaseNames.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabaseNames, ServerPrefixAndStrippedName)
{
    struct Case
    {
        std::string name, prefix, stripped;
    };
    const Case cases[] = {
        {"", "", ""},
        {"kunde.gdb", "", "kunde.gdb"},
        {"C:\\Daten\\kunde.gdb", "", "Daten\\kunde.gdb"},
        {"srv01:C:\\Daten\\kunde.gdb", "srv01:", "Daten\\kunde.gdb"},
        {"C:/x.gdb", "", "x.gdb"},
        {"/data/kunde.fdb", "", "data/kunde.fdb"},
        // A Linux server's path: one colon, then "/".
        {"srv01:/data/kunde.fdb", "srv01:", "data/kunde.fdb"},
        {"localhost/3051:/data/kunde.fdb", "localhost/3051:", "data/kunde.fdb"},
        {"s:/x.fdb", "", "x.fdb"},
        {"srv01:kunde", "", "kunde"}, // an alias on a server cannot be told from a local name
        {"\\\\host\\share\\x.gdb", "", "\\host\\share\\x.gdb"},
        {"a:b:c:d", "a:", "d"},
        {"srv:", "", ""},
        // As Firebird 3 reads them: a server with its port, IPv6 addresses, URL-style names.
        {"srv01/3051:kunden", "srv01/3051:", "kunden"},
        {"[::1]:/data/kunde.fdb", "[::1]:", "data/kunde.fdb"},
        {"[fe80::1]/3051:C:\\Daten\\k.gdb", "[fe80::1]/3051:", "Daten\\k.gdb"},
        {"inet://srv01//data/kunde.fdb", "inet://srv01/", "data/kunde.fdb"},
        {"inet://srv01:3051/kunden", "inet://srv01:3051/", "kunden"},
        {"inet6://[::1]//data/k.fdb", "inet6://[::1]/", "data/k.fdb"},
        {"inet:///data/k.fdb", "inet://", "data/k.fdb"},
        {"xnet://kunden", "xnet://", "kunden"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetServerPrefix(c.name), c.prefix) << c.name;
        EXPECT_EQ(StripServerAndDrive(c.name), c.stripped) << c.name;
    }
}

TEST(DatabaseNames, GbakFileArguments)
{
    struct Case
    {
        std::string database, backup;
        bool backupDirection, isVersion7;
        std::string expected;
    };
    const Case cases[] = {
        // Local names never go through the service manager, flag or not.
        {"C:\\x.gdb", "C:\\x.Bak", true, true, "\"C:\\x.gdb\" \"C:\\x.Bak\" "},
        {"/data/x.fdb", "/tmp/x.Bak", false, true, "\"/tmp/x.Bak\" \"/data/x.fdb\" "},
        {"srv01:C:\\Daten\\kunde.gdb", "srv01:C:\\Daten\\kunde.Bak", true, true,
         " -se srv01:service_mgr \"C:\\Daten\\kunde.gdb\" \"C:\\Daten\\kunde.Bak\" "},
        {"srv01:C:\\Daten\\kunde.gdb", "srv01:C:\\Daten\\kunde.Bak", false, true,
         " -se srv01:service_mgr \"C:\\Daten\\kunde.Bak\" \"C:\\Daten\\kunde.gdb\" "},
        {"srv01:/data/kunde.fdb", "srv01:/data/kunde.Bak", true, true,
         " -se srv01:service_mgr \"/data/kunde.fdb\" \"/data/kunde.Bak\" "},
        {"srv01:C:\\Daten\\kunde.gdb", "C:\\Temp\\kunde.Bak", true, false,
         "\"srv01:C:\\Daten\\kunde.gdb\" \"C:\\Temp\\kunde.Bak\" "},
        {"srv01:C:\\Daten\\kunde.gdb", "srv01:C:\\Daten\\kunde.Bak", true, false,
         "\"srv01:C:\\Daten\\kunde.gdb\" \"srv01:C:\\Daten\\kunde.Bak\" "},
        // Different servers: no switch, both names whole.
        {"srv01:C:\\x.gdb", "C:\\Temp\\x.Bak", true, true,
         "\"srv01:C:\\x.gdb\" \"C:\\Temp\\x.Bak\" "},
        // Prefixes that differ in case: the switch, but only the exact prefix is removed.
        {"SRV01:C:\\x.gdb", "srv01:C:\\x.Bak", true, true,
         " -se SRV01:service_mgr \"C:\\x.gdb\" \"srv01:C:\\x.Bak\" "},
        // Only the first occurrence of the prefix goes.
        {"a:b:a:c.gdb", "a:b:a:c.Bak", true, true,
         " -se a:service_mgr \"b:a:c.gdb\" \"b:a:c.Bak\" "},
        {"[::1]:/data/k.fdb", "[::1]:/data/k.Bak", true, true,
         " -se [::1]:service_mgr \"/data/k.fdb\" \"/data/k.Bak\" "},
        {"inet://srv01//data/k.fdb", "inet://srv01//data/k.Bak", true, true,
         " -se inet://srv01/service_mgr \"/data/k.fdb\" \"/data/k.Bak\" "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildGbakFiles(c.database, c.backup, c.backupDirection, c.isVersion7), c.expected)
            << c.database << " / " << c.backup;
}

TEST(DatabaseNames, FileNameRules)
{
    struct Case
    {
        std::string name, fileName, folder, withBak, withoutExtension;
    };
    const Case cases[] = {
        {"C:\\Daten\\kunde.gdb", "kunde.gdb", "C:\\Daten\\", "C:\\Daten\\kunde.Bak",
         "C:\\Daten\\kunde"},
        {"srv01:/data/kunde.fdb", "kunde.fdb", "srv01:/data/", "srv01:/data/kunde.Bak",
         "srv01:/data/kunde"},
        {"srv01:kunde", "kunde", "srv01:", "srv01:kunde.Bak", "srv01:kunde"},
        {"/data/ohne", "ohne", "/data/", "/data/ohne.Bak", "/data/ohne"},
        {"/da.ta/ohne", "ohne", "/da.ta/", "/da.ta/ohne.Bak", "/da.ta/ohne"},
        {"a.b.c", "a.b.c", "", "a.b.Bak", "a.b"},
        {"/data/", "", "/data/", "/data/.Bak", "/data/"},
        {"", "", "", ".Bak", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileNamePart(c.name), c.fileName) << c.name;
        EXPECT_EQ(FolderPart(c.name), c.folder) << c.name;
        EXPECT_EQ(ReplaceExtension(c.name, ".Bak"), c.withBak) << c.name;
        EXPECT_EQ(ReplaceExtension(c.name, ""), c.withoutExtension) << c.name;
    }
}

} // namespace
