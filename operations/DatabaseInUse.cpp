#include "operations/DatabaseInUse.h"

#include "operations/LocalServer.h"
#include "platform/TextRules.h"
#include "server/FirebirdConnection.h"

#include <exception>

namespace {

const char *const kOtherAttachmentsQuery
    = "select count(*) from mon$attachments where mon$system_flag = 0 "
      "and mon$attachment_id <> current_connection";

std::string attachmentsText(int count)
{
    return std::to_string(count) + (count == 1 ? " Verbindung" : " Verbindungen");
}

} // namespace

std::optional<int> CountOtherAttachments(const MaintenanceState &state, const std::string &database)
{
    try {
        FirebirdConnection connection(SharedFirebirdLibrary(), state.adminUser,
                                      state.adminPassword);
        connection.Open(NameOnRoute(state, database, database));
        connection.StartReadOnlyTransaction();
        std::optional<int> count;
        connection.ForEachFirstColumn(kOtherAttachmentsQuery, [&count](const std::string &value) {
            count = std::stoi(value);
        });
        connection.Commit();
        connection.Close();
        return count;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::string DatabaseInUseLine(const std::optional<int> &attachments, const std::string &step)
{
    const std::string count
        = attachments && *attachments > 0 ? " (" + attachmentsText(*attachments) + ")" : "";
    return "Die Datenbank wird benutzt" + count + "; " + step
           + " braucht sie für sich allein. \"Trennen\" (Alle Benutzer trennen, wartung trennen) "
             "trennt zuerst alle Benutzer; sonst läuft "
           + step + ", wenn niemand arbeitet.";
}
