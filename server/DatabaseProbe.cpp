#include "server/DatabaseProbe.h"

#include "server/FirebirdConnection.h"
#include "server/FirebirdLibrary.h"

#include <cstdint>
#include <exception>
#include <fstream>

namespace {

const char *const kHeaderQuery = "select cast(MON$CREATION_DATE as varchar(40)) || '|' || "
                                 "MON$SHUTDOWN_MODE from MON$DATABASE";

} // namespace

DatabaseHeader ReadDatabaseHeader(const std::string &database, const std::string &user,
                                  const std::string &password)
{
    FirebirdConnection connection(SharedFirebirdLibrary(), user, password);
    connection.LeaveWithoutLinger();
    connection.Open(database);
    connection.StartTransaction();
    std::string row;
    connection.ForEachFirstColumn(kHeaderQuery, [&](const std::string &value) { row = value; });
    connection.Rollback();
    connection.Close();

    DatabaseHeader header;
    const size_t bar = row.rfind('|');
    if (bar == std::string::npos)
        throw FirebirdError("Der Kopf der Datenbank " + database + " ließ sich nicht lesen");
    header.creationTime = row.substr(0, bar);
    try {
        header.shutdownMode = std::stoi(row.substr(bar + 1));
    } catch (const std::exception &) {
        throw FirebirdError("Der Kopf der Datenbank " + database + " ließ sich nicht lesen");
    }
    return header;
}

void DropDatabase(const std::string &database, const std::string &user, const std::string &password)
{
    FirebirdConnection connection(SharedFirebirdLibrary(), user, password);
    connection.LeaveWithoutLinger();
    connection.Open(database);
    connection.Drop();
}

bool IsNoServerAnswer(const std::string &errorText)
{
    return errorText.find("Unable to complete network request") != std::string::npos
           || errorText.find("Failed to establish a connection") != std::string::npos;
}

bool HasDatabaseHeaderPage(const std::string &path)
{
    // The page header: type, flags, reserved (2), generation, SCN and page number (4 each); the
    // header page's own fields follow, its page size first (2 bytes, little-endian on this
    // machine's engines).
    unsigned char bytes[18] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char *>(bytes), sizeof bytes))
        return false;
    const unsigned pageSize = bytes[16] | (static_cast<unsigned>(bytes[17]) << 8);
    return bytes[0] == 1 && pageSize >= 1024 && pageSize <= 32768
           && (pageSize & (pageSize - 1)) == 0;
}

bool ClientLibraryMissing()
{
    return !SharedFirebirdLibrary().IsLoaded();
}

bool IsMissingFile(const std::string &errorText)
{
    return errorText.find("No such file or directory") != std::string::npos
           || errorText.find("cannot find the file") != std::string::npos;
}
