#include "health/AttachmentColumns.h"

#include "health/ColumnTable.h"

#include <algorithm>

namespace {

const std::vector<AttachmentColumnInfo> &columns()
{
    static const std::vector<AttachmentColumnInfo> table = {
        {AttachmentColumn::eDatabase, "Datenbank", "Datenbank", nullptr,
         [](const AttachmentInfo &a) { return a.database; }},
        {AttachmentColumn::eId, "ID", "ID",
         [](const AttachmentInfo &a) { return std::optional<std::int64_t>(a.id); }, nullptr},
        {AttachmentColumn::eUser, "Benutzer", "Benutzer", nullptr,
         [](const AttachmentInfo &a) { return a.user; }},
        {AttachmentColumn::eRole, "Rolle", "Rolle", nullptr,
         [](const AttachmentInfo &a) { return a.role; }},
        {AttachmentColumn::eAddress, "Adresse", "Adresse", nullptr,
         [](const AttachmentInfo &a) { return a.remoteAddress; }},
        {AttachmentColumn::eProcess, "Prozess", "Prozess", nullptr,
         [](const AttachmentInfo &a) { return a.remoteProcess; }},
        {AttachmentColumn::ePid, "PID", "PID", [](const AttachmentInfo &a) { return a.remotePid; },
         nullptr},
        {AttachmentColumn::eSince, "Seit", "Seit", nullptr,
         [](const AttachmentInfo &a) { return a.since; }},
        {AttachmentColumn::eState, "Zustand", "Zustand", nullptr,
         [](const AttachmentInfo &a) { return std::string(AttachmentStateText(a)); }},
        {AttachmentColumn::eOldestTransaction, "AeltesteTransaktion", "Älteste Transaktion",
         [](const AttachmentInfo &a) { return a.oldestTransaction; }, nullptr},
        {AttachmentColumn::eTransactionSince, "TransaktionSeit", "Transaktion seit", nullptr,
         [](const AttachmentInfo &a) { return a.transactionSince; }},
        {AttachmentColumn::eIsolation, "Isolation", "Isolation", nullptr,
         [](const AttachmentInfo &a) { return a.isolation; }},
        {AttachmentColumn::eStatement, "Anweisung", "Anweisung", nullptr,
         [](const AttachmentInfo &a) {
             return StatementLine(a.statement, kStatementColumnLength);
         }},
        {AttachmentColumn::eStatementSince, "AnweisungSeit", "Anweisung seit", nullptr,
         [](const AttachmentInfo &a) { return a.statementSince; }},
    };
    return table;
}

// Tabs and line breaks would break the table's lines: each becomes a blank.
} // namespace

const std::vector<AttachmentColumnInfo> &AttachmentColumns()
{
    return columns();
}

const AttachmentColumnInfo &AttachmentColumnOf(AttachmentColumn column)
{
    return columns().at(static_cast<std::size_t>(column));
}

std::vector<std::string> AttachmentColumnNames()
{
    return ColumnNamesOf(columns());
}

std::string AttachmentColumnText(const AttachmentColumnInfo &column,
                                 const AttachmentInfo &attachment)
{
    if (!column.number)
        return column.text(attachment);
    const std::optional<std::int64_t> value = column.number(attachment);
    return value ? std::to_string(*value) : std::string();
}

std::vector<std::string> AttachmentCells(const AttachmentInfo &attachment)
{
    return CellsOf(columns(), attachment, AttachmentColumnText);
}
