/*
 * Pins the exact text that FormatAttachmentTable makes of attachment readings, tab-separated or
 * aligned as its second argument says. Both layouts get the same two readings, so their expected
 * texts differ by that argument alone; the last test passes no readings.
 */
#include "cli/AttachmentTable.h"

#include <gtest/gtest.h>

namespace {

AttachmentInfo Attachment(const std::string &database, std::int64_t id, const std::string &user,
                          bool active)
{
    AttachmentInfo attachment;
    attachment.database = database;
    attachment.id = id;
    attachment.user = user;
    attachment.role = "NONE";
    attachment.remoteAddress = "127.0.0.1/33112";
    attachment.remoteProcess = "/usr/bin/isql-fb";
    attachment.remotePid = 812;
    attachment.since = "2026-12-16 10:00:00";
    attachment.active = active;
    return attachment;
}

// The second database has an error and no attachments, and the tests expect no line for it: a
// caption and two lines in all.
std::vector<AttachmentsReading> Readings()
{
    AttachmentsReading kunde;
    kunde.database = "/srv/kunde.fdb";
    AttachmentInfo busy = Attachment("/srv/kunde.fdb", 7, "SYSDBA", true);
    busy.oldestTransaction = 120;
    busy.transactionSince = "2026-12-16 10:00:01";
    busy.isolation = "snapshot";
    busy.statementId = 31;
    busy.statement = "select count(*)\n  from ITEMS";
    busy.statementSince = "2026-12-16 10:05:00";
    kunde.attachments = {busy, Attachment("/srv/kunde.fdb", 12, "PRÜFER", false)};
    AttachmentsReading missing;
    missing.database = "/srv/fehlt.fdb";
    missing.error = "I/O error";
    return {kunde, missing};
}

} // namespace

TEST(AttachmentTableTest, TabSeparatedHasTheColumnsAndOneLinePerAttachment)
{
    // The statement's line break and indent come out as one blank, which keeps the attachment on
    // one line. The idle attachment leaves its five unset columns empty, not zero, so five tabs
    // follow its state.
    EXPECT_EQ(FormatAttachmentTable(Readings(), true),
              "Datenbank\tID\tBenutzer\tRolle\tAdresse\tProzess\tPID\tSeit\tZustand\t"
              "AeltesteTransaktion\tTransaktionSeit\tIsolation\tAnweisung\tAnweisungSeit\n"
              "/srv/kunde.fdb\t7\tSYSDBA\tNONE\t127.0.0.1/33112\t/usr/bin/isql-fb\t812\t"
              "2026-12-16 10:00:00\taktiv\t120\t2026-12-16 10:00:01\tsnapshot\t"
              "select count(*) from ITEMS\t2026-12-16 10:05:00\n"
              "/srv/kunde.fdb\t12\tPRÜFER\tNONE\t127.0.0.1/33112\t/usr/bin/isql-fb\t812\t"
              "2026-12-16 10:00:00\tuntätig\t\t\t\t\t\n");
}

TEST(AttachmentTableTest, AlignedPadsTextLeftAndNumbersRight)
{
    const std::string text = FormatAttachmentTable(Readings(), false);
    std::vector<std::string> lines;
    for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
         begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    ASSERT_EQ(lines.size(), 3u) << text;
    // The ids end under the end of their caption; the users begin under theirs.
    const std::size_t idEnd = lines[0].find("ID") + 2;
    // The database column is 14 wide, two blanks part the columns and the ids take 2, so idEnd is
    // 18 and the 7 gets one blank more than the 12.
    EXPECT_EQ(lines[1].substr(0, idEnd), "/srv/kunde.fdb   7");
    EXPECT_EQ(lines[2].substr(0, idEnd), "/srv/kunde.fdb  12");
    EXPECT_EQ(lines[1].substr(idEnd, 10), "  SYSDBA  ");
    EXPECT_EQ(lines[0].substr(idEnd, 10), "  Benutzer");
    // A UTF-8 character counts once: the column after the users stays aligned.
    EXPECT_EQ(lines[2].substr(idEnd, 15), "  PRÜFER    NO");
    // SYSDBA and PRÜFER both have six characters, but Ü takes two bytes: the next column begins 12
    // bytes after idEnd here and 13 in the line of PRÜFER.
    EXPECT_EQ(lines[1].substr(idEnd, 13), "  SYSDBA    N");
    for (const std::string &line : lines)
        EXPECT_NE(line.back(), ' ') << line;
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), "untätig");
}

TEST(AttachmentTableTest, NoAttachmentsIsTheCaptionLineAlone)
{
    EXPECT_EQ(FormatAttachmentTable({}, true),
              "Datenbank\tID\tBenutzer\tRolle\tAdresse\tProzess\tPID\tSeit\tZustand\t"
              "AeltesteTransaktion\tTransaktionSeit\tIsolation\tAnweisung\tAnweisungSeit\n");
}
