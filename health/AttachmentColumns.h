#pragma once

#include "health/AttachmentInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The columns of the attachments of a database, one table for every place that shows them: the
// table of the command-line tool (aligned or tab-separated) and the window. A column has its name
// (the table's caption, ASCII without blanks), the window's caption, and the way an attachment's
// value is written.
enum class AttachmentColumn {
    eDatabase,
    eId,
    eUser,
    eRole,
    eAddress,
    eProcess,
    ePid,
    eSince,
    eState,
    eOldestTransaction,
    eTransactionSince,
    eIsolation,
    eStatement,
    eStatementSince,
};

struct AttachmentColumnInfo
{
    AttachmentColumn column;
    const char *name; // "AeltesteTransaktion"
    const char *caption; // "Älteste Transaktion"
    // The value of a column that holds a number (written right-aligned, sorted as a number); none
    // where the server does not know it. Null for the columns of text.
    std::optional<std::int64_t> (*number)(const AttachmentInfo &attachment);
    // The value of a column of text as written; null for the columns of numbers.
    std::string (*text)(const AttachmentInfo &attachment);
};

// The longest statement text the table shows, in characters.
constexpr std::size_t kStatementColumnLength = 200;

// The columns in the table's order.
const std::vector<AttachmentColumnInfo> &AttachmentColumns();
const AttachmentColumnInfo &AttachmentColumnOf(AttachmentColumn column);
// The column names in the table's order.
std::vector<std::string> AttachmentColumnNames();
// The value of a column as written: the number or the text, empty where there is none.
std::string AttachmentColumnText(const AttachmentColumnInfo &column,
                                 const AttachmentInfo &attachment);
// One cell per column in the table's order, each on one line (tabs and line breaks become
// blanks).
std::vector<std::string> AttachmentCells(const AttachmentInfo &attachment);
