#include "operations/SystemTableRights.h"
#include "platform/TextRules.h"

#include "runs/MaintenanceContext.h"
#include "server/FirebirdConnection.h"

#include <cctype>
#include <exception>

namespace {

const char *const kOwnerQuery = "select rdb$owner_name from rdb$relations where "
                                "rdb$relation_name = 'RDB$RELATIONS'";
const char *const kTmpTablesQuery = "select rdb$relation_name from rdb$relations where "
                                    "rdb$system_flag>0 and rdb$relation_name starts with 'TMP$'";

// Whatever a run leaves behind is undone and closed, also when it ends by an error.
class CleanUp
{
public:
    CleanUp(DatabaseConnection &connection, std::vector<std::string> &tmpTables)
        : m_connection(connection), m_tmpTables(tmpTables)
    {
    }
    ~CleanUp()
    {
        if (m_connection.InTransaction())
            m_connection.Rollback();
        if (m_connection.IsOpen())
            m_connection.Close();
        m_tmpTables.clear();
    }
    CleanUp(const CleanUp &) = delete;
    CleanUp &operator=(const CleanUp &) = delete;

private:
    DatabaseConnection &m_connection;
    std::vector<std::string> &m_tmpTables;
};

} // namespace

SystemTableRights::SystemTableRights(DatabaseConnection &connection) : m_connection(connection) { }

const std::vector<std::string> &SystemTableRights::SystemTables()
{
    static const std::vector<std::string> tables = {
        "RDB$CHARACTER_SETS",
        "RDB$COLLATIONS",
        "RDB$CHECK_CONSTRAINTS",
        "RDB$DATABASE",
        "RDB$DEPENDENCIES",
        "RDB$EXCEPTIONS",
        "RDB$FIELD_DIMENSIONS",
        "RDB$FIELDS",
        "RDB$FILES",
        "RDB$FILTERS",
        "RDB$FORMATS",
        "RDB$FUNCTION_ARGUMENTS",
        "RDB$FUNCTIONS",
        "RDB$GENERATORS",
        "RDB$INDEX_SEGMENTS",
        "RDB$INDICES",
        "RDB$JOURNAL_ARCHIVES",
        "RDB$LOG_FILES",
        "RDB$PAGES",
        "RDB$PROCEDURE_PARAMETERS",
        "RDB$PROCEDURES",
        "RDB$REF_CONSTRAINTS",
        "RDB$RELATION_CONSTRAINTS",
        "RDB$RELATION_FIELDS",
        "RDB$RELATIONS",
        "RDB$ROLES",
        "RDB$SECURITY_CLASSES",
        "RDB$TRANSACTIONS",
        "RDB$TRIGGER_MESSAGES",
        "RDB$TRIGGERS",
        "RDB$TYPES",
        "RDB$USER_PRIVILEGES",
        "RDB$VIEW_RELATIONS",
    };
    return tables;
}

void SystemTableRights::SetSystemTableRights(const std::string &database)
{
    CleanUp cleanUp(m_connection, m_tmpTables);
    run(database);
}

void SystemTableRights::run(const std::string &database)
{
    m_connection.Open(database);
    m_connection.StartTransaction();
    for (const auto &table : SystemTables())
        RevokeAndGrantSelect(table);
    m_connection.Commit();
    m_connection.StartTransaction();
    ReadDatabaseOwner();
    ListTmpTables();
    for (const auto &table : m_tmpTables)
        GrantAllToOwner(table);
    m_connection.Commit();
}

void SystemTableRights::RevokeAndGrantSelect(const std::string &table)
{
    try {
        m_connection.Execute("REVOKE ALL ON " + table + " FROM PUBLIC");
        m_connection.Execute("GRANT SELECT ON " + table + " TO PUBLIC");
    } catch (const std::exception &) {
        // A table the server lacks or protects keeps its rights; the others are still treated.
    }
}

void SystemTableRights::ReadDatabaseOwner()
{
    try {
        bool first = true;
        m_connection.ForEachFirstColumn(kOwnerQuery, [this, &first](const std::string &owner) {
            if (first)
                m_ownerName = platform::Trimmed(owner);
            first = false;
        });
    } catch (const std::exception &) {
        // The owner stays unknown; its grants are then rejected by the server.
    }
}

void SystemTableRights::ListTmpTables()
{
    try {
        m_connection.ForEachFirstColumn(
            kTmpTablesQuery, [this](const std::string &table) { m_tmpTables.push_back(table); });
    } catch (const std::exception &) {
        // Servers without TMP$ tables, or that refuse the query, keep the names read so far.
    }
}

void SystemTableRights::GrantAllToOwner(const std::string &table)
{
    try {
        const std::string quotedTable = QuoteIdentifier(table);
        m_connection.Execute("GRANT ALL ON " + quotedTable + " TO sysdba");
        if (!platform::EqualsIgnoringCase(m_ownerName, "Sysdba"))
            m_connection.Execute("GRANT ALL ON " + quotedTable + " TO "
                                 + QuoteIdentifier(m_ownerName));
    } catch (const std::exception &) {
        // A rejected grant costs only this table's rights.
    }
}

void SetSystemTableRights(const MaintenanceState &state, const std::string &database)
{
    FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser, state.adminPassword);
    // A database with a linger time would otherwise stay open in this process after the step, and
    // gbak, an engine of its own, could not open it for the backup that follows.
    connection.LeaveWithoutLinger();
    // On the database's route: through the local server where that opens it.
    SystemTableRights(connection).SetSystemTableRights(NameOnRoute(state, database, database));
}

std::string QuoteIdentifier(const std::string &name)
{
    size_t length = name.size();
    while (length > 0 && name[length - 1] == ' ')
        --length;
    std::string quoted = "\"";
    for (size_t i = 0; i < length; ++i) {
        quoted += name[i];
        if (name[i] == '"')
            quoted += '"';
    }
    return quoted + "\"";
}
