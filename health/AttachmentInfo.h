#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Who is attached to a database and what they run, as the monitoring tables show it, and what
// came of ending one attachment or cancelling one statement.

// One attachment other than the reading's own: a user's, or one of the server's own (garbage
// collector, cache writer).
struct AttachmentInfo
{
    std::string database; // the name as given
    std::int64_t id = 0;
    std::string user;
    std::string role;
    std::string remoteAddress; // "127.0.0.1/33112"
    std::string remoteProcess; // "/usr/bin/isql-fb"
    std::optional<std::int64_t> remotePid;
    std::string since; // "YYYY-MM-DD HH:MM:SS", the server's clock
    std::int64_t ageSeconds = 0; // by the server's clock
    bool active = false; // running a statement
    bool system = false; // one of the server's own

    // The attachment's oldest transaction that holds the garbage collection back, else its oldest
    // transaction at all (a read-only read-committed one); none without a transaction.
    std::optional<std::int64_t> oldestTransaction;
    std::string transactionSince; // "YYYY-MM-DD HH:MM:SS"
    std::string isolation; // "snapshot", "read committed", ...

    // The running statement (active, else stalled between fetches), the oldest where several run.
    std::optional<std::int64_t> statementId;
    std::string statement; // its text on one line (StatementLine), up to 1000 characters
    std::string statementSince; // "YYYY-MM-DD HH:MM:SS"
};

// The attachments of one database: the rows, or the server's message when they could not be read.
struct AttachmentsReading
{
    std::string database; // the name as given
    // The name under which this machine's running server read it; empty where the reading did not
    // go through that server.
    std::string served;
    std::vector<AttachmentInfo> attachments; // by id
    std::string error; // German or the server's own; empty when read
};

// The end of ending an attachment or cancelling a statement: whether it is gone (or not running)
// now, and one German line that says what happened.
struct AttachmentEnding
{
    bool ended = false;
    std::string conclusion;
};

// "aktiv", "untätig".
const char *AttachmentStateText(const AttachmentInfo &attachment);
// MON$ISOLATION_MODE as Firebird's SQL names it: 0 "snapshot table stability", 1 "snapshot",
// 2 "read committed record_version", 3 "read committed no record_version"; another number as it is.
std::string IsolationText(std::int64_t mode);
// A statement's text on one line: every run of blanks, tabs and line breaks becomes one blank, the
// ends are trimmed, and the text is cut after `limit` characters (a UTF-8 sequence counts once).
std::string StatementLine(const std::string &text, std::size_t limit = 200);
// "SYSDBA, 127.0.0.1/33112, /usr/bin/isql-fb, seit 3 Min. 38 Sek."; parts the server does not know
// are left out.
std::string AttachmentOwnerText(const AttachmentInfo &attachment);
