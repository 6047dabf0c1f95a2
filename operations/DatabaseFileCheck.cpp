#include "operations/DatabaseFileCheck.h"

#include "operations/DatabaseNames.h"
#include "runs/RunRecord.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char *kNothingChanged = "; nichts wurde verändert";

bool endsInSeparator(const std::string &path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

} // namespace

bool IsFirebirdDatabaseFile(const std::string &path)
{
    return ShutdownStateOfFile(path).has_value();
}

bool RefuseUnusableDatabaseFile(MaintenanceContext &context, const std::string &database,
                                AbsentDatabase absent)
{
    if (!ServerIsThisMachine(database))
        return false;
    const std::string path = database.substr(GetServerPrefix(database).size());
    // An alias the server resolves has no folder.
    if (path.find('/') == std::string::npos)
        return false;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    std::string line;
    if (endsInSeparator(path) || fs::is_directory(status))
        line = database + " ist ein Ordner, keine Datenbankdatei";
    else if (status.type() == fs::file_type::not_found) {
        // A link that leads nowhere is told as such by the step that follows it.
        if (absent == AbsentDatabase::eRefused && !fs::is_symlink(fs::symlink_status(path, error)))
            line = "Die Datenbankdatei " + database + " gibt es nicht; Namen und Ordner prüfen";
    } else if (fs::is_regular_file(status) && std::ifstream(path, std::ios::binary).is_open()
               && !IsFirebirdDatabaseFile(path)) {
        line = database
               + " ist keine Firebird-Datenbank (die Datei beginnt nicht mit deren "
                 "Kopfseite)";
    }
    if (line.empty())
        return false;
    context.Messages().Add(line + kNothingChanged);
    return true;
}
