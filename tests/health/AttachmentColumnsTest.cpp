/*
 * Checks how one AttachmentInfo is turned into a row of text, without any database. The column
 * table gives the captions and their order, and AttachmentCells must deliver its values in that
 * same order, with an empty cell for what is unknown. The statement gets the closest look, because
 * it is the one cell whose text is reshaped and shortened.
 */
#include "health/AttachmentColumns.h"

#include <gtest/gtest.h>

TEST(AttachmentColumnsTest, NamesAreTheTablesCaptionsInOrder)
{
    EXPECT_EQ(
        AttachmentColumnNames(),
        (std::vector<std::string> {"Datenbank", "ID", "Benutzer", "Rolle", "Adresse", "Prozess",
                                   "PID", "Seit", "Zustand", "AeltesteTransaktion",
                                   "TransaktionSeit", "Isolation", "Anweisung", "AnweisungSeit"}));
    // Exactly one of the two getters is set in a column: the comparison fails when both are null
    // and also when both are given.
    for (const AttachmentColumnInfo &column : AttachmentColumns())
        EXPECT_NE(column.number == nullptr, column.text == nullptr) << column.name;
}

TEST(AttachmentColumnsTest, CellsWriteEveryValueOnOneLineAndLeaveUnknownOnesEmpty)
{
    AttachmentInfo busy;
    busy.database = "/srv/kunde.fdb";
    busy.id = 17;
    busy.user = "SYSDBA";
    busy.role = "NONE";
    busy.remoteAddress = "127.0.0.1/33112";
    busy.remoteProcess = "/usr/bin/isql-fb";
    busy.remotePid = 4711;
    busy.since = "2026-12-16 10:00:00";
    busy.active = true;
    busy.oldestTransaction = 812;
    busy.transactionSince = "2026-12-16 10:00:01";
    busy.isolation = IsolationText(1);
    // The statement's id has no column, so 99 appears in none of the expected cells.
    busy.statementId = 99;
    busy.statement = "select *\tfrom ITEMS";
    busy.statementSince = "2026-12-16 10:05:00";
    EXPECT_EQ(AttachmentCells(busy),
              (std::vector<std::string> {
                  "/srv/kunde.fdb", "17", "SYSDBA", "NONE", "127.0.0.1/33112", "/usr/bin/isql-fb",
                  "4711", "2026-12-16 10:00:00", "aktiv", "812", "2026-12-16 10:00:01", "snapshot",
                  "select * from ITEMS", "2026-12-16 10:05:00"}));

    // Only four fields are set here. The system flag has no cell of its own, and the state still
    // reads "untätig" because active is false unless set.
    AttachmentInfo server;
    server.database = "/srv/kunde.fdb";
    server.id = 3;
    server.user = "Garbage Collector";
    server.system = true;
    EXPECT_EQ(AttachmentCells(server),
              (std::vector<std::string> {"/srv/kunde.fdb", "3", "Garbage Collector", "", "", "", "",
                                         "", "untätig", "", "", "", "", ""}));
}

TEST(AttachmentColumnsTest, StatementIsOneLineCutAtTwoHundredCharacters)
{
    // In UTF-8 "ä" takes two bytes, so these 250 characters are 500 bytes and the cut after 200
    // characters falls at byte 400.
    const std::string umlauts = [] {
        std::string text;
        for (int i = 0; i < 250; ++i)
            text += "ä";
        return text;
    }();
    struct Case
    {
        std::string text;
        std::string line;
    };
    // White space is folded before the cut is made. In the fourth case the run after 199 x becomes
    // one blank, the 200th character; the cut drops the y and then that blank, leaving 199.
    const std::vector<Case> cases = {
        {"  select\r\n  ID,\tNAME\n\nfrom   ITEMS \n", "select ID, NAME from ITEMS"},
        {std::string(200, 'x'), std::string(200, 'x')},
        {std::string(250, 'x'), std::string(200, 'x')},
        // A cut never ends in a blank.
        {std::string(199, 'x') + " \n y", std::string(199, 'x')},
        // A character of several bytes counts once and is never cut in two.
        {umlauts, umlauts.substr(0, 400)},
        {"", ""},
    };
    for (const Case &c : cases) {
        AttachmentInfo attachment;
        attachment.statement = c.text;
        EXPECT_EQ(
            AttachmentColumnText(AttachmentColumnOf(AttachmentColumn::eStatement), attachment),
            c.line)
            << c.text;
    }
}

TEST(AttachmentColumnsTest, IsolationModesAsFirebirdNamesThem)
{
    EXPECT_EQ(IsolationText(0), "snapshot table stability");
    EXPECT_EQ(IsolationText(1), "snapshot");
    EXPECT_EQ(IsolationText(2), "read committed record_version");
    EXPECT_EQ(IsolationText(3), "read committed no record_version");
    // A mode without a name is shown as its bare number.
    EXPECT_EQ(IsolationText(7), "7");
}
