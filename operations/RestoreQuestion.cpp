#include "operations/RestoreQuestion.h"

#include "operations/BackupRestore.h"
#include "operations/DatabaseNames.h"
#include "operations/StampedBackup.h"
#include "platform/DateTime.h"
#include "platform/LocalClock.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The path of a name on this machine, or none for another machine's server.
std::optional<std::string> pathOnThisMachine(const std::string &name)
{
    const std::string prefix = GetServerPrefix(name);
    if (prefix.empty())
        return name;
    if (!ServerIsThisMachine(name))
        return std::nullopt;
    return name.substr(prefix.size());
}

std::string modificationTime(const std::string &path)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    return platform::FormatDateTime("dd.MM.yyyy hh:nn:ss",
                                    platform::LocalDateTimeOf(seconds.count()));
}

} // namespace

std::vector<ReplacedDatabase> DatabasesARestoreReplaces(const MaintenanceState &state,
                                                        const std::vector<std::string> &databases,
                                                        const BackupTarget &target)
{
    std::vector<ReplacedDatabase> replaced;
    for (const std::string &database : databases) {
        const std::string backupFile = RestoreFileName(state, database, target);
        std::string backupTime;
        std::error_code error;
        if (const auto backupPath = pathOnThisMachine(backupFile)) {
            if (!fs::exists(*backupPath, error))
                continue;
            backupTime = modificationTime(*backupPath);
        }
        const auto databasePath = pathOnThisMachine(database);
        if (databasePath && !fs::exists(*databasePath, error))
            continue;
        replaced.push_back({database, backupFile, backupTime});
    }
    return replaced;
}

std::string RestoreQuestionText(const std::vector<ReplacedDatabase> &replaced)
{
    const std::string ask = "\r\n\r\nWollen Sie fortfahren?";
    if (replaced.size() == 1) {
        const ReplacedDatabase &only = replaced.front();
        const std::string time
            = only.backupTime.empty() ? std::string() : " vom " + only.backupTime;
        return "Die Datenbank " + only.database + " wird durch die Sicherung " + only.backupFile
               + time + " ersetzt.\r\nAlle Änderungen seit dieser Sicherung gehen verloren." + ask;
    }
    return std::to_string(replaced.size())
           + " Datenbanken werden durch ihre Sicherungen ersetzt.\r\nAlle Änderungen seit diesen "
             "Sicherungen gehen verloren."
           + ask;
}

bool ConfirmRestore(MaintenanceContext &context, const DatabaseSelection &selection,
                    const BackupTarget &target)
{
    const std::vector<ReplacedDatabase> replaced
        = DatabasesARestoreReplaces(context.State(), SelectedDatabases(selection), target);
    if (replaced.empty())
        return true;
    return context.Ui().ShowMessage(UserInterface::MessageKind::Confirmation,
                                    RestoreQuestionText(replaced),
                                    UserInterface::Buttons::YesNoDefaultNo)
           == UserInterface::Answer::Yes;
}
