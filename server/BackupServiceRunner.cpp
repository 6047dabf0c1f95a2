#include "server/BackupServiceRunner.h"
#include "platform/TextRules.h"

#include "platform/FileModes.h"
#include "platform/ProcessThreads.h"
#include "server/FirebirdService.h"
#include "server/MessageWindow.h"
#include "server/ServerPrefix.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <vector>

namespace {

std::string g_lastServiceError;
std::vector<std::string> g_lastServiceLines;

// The line with which the server's restore service says it finished its work, after "gbak:".
const char *const kRestoreClosing = "finishing, closing, and going home";

// How long a finished service may take to end its thread.
constexpr std::chrono::seconds kServiceThreadEndLimit {30};

// Runs the started service to the end of its output, showing each line.
void followOutput(FirebirdService &service, const std::string &caption)
{
    while (const auto line = service.NextLine()) {
        g_lastServiceLines.push_back(*line);
        UpdateMessageWindow(caption, *line);
    }
}

// A line of the service's output without the tool's "gbak:" in front and without blanks.
std::string lineText(const std::string &line)
{
    std::string text = platform::Trimmed(line);
    if (platform::AsciiLowerText(text.substr(0, 5)) == "gbak:")
        text = platform::Trimmed(text.substr(5));
    return platform::AsciiLowerText(text);
}

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The local service runs on the engine inside this process, which creates its files with this
// process's file mask: the file it wrote gets the mode gbak would have given it (no access for
// group and others), finished or not. A file that is not this user's to change stays as it is.
void giveToolFileMode(const ServiceTarget &target, const std::string &path)
{
    if (!target.serverPrefix.empty())
        return;
    std::string ignored;
    platform::GiveToolFileMode(path, ignored);
}

} // namespace

ServiceTarget SplitServiceDatabaseName(const std::string &databaseName)
{
    const std::string prefix = ServerPrefixOf(databaseName);
    return {prefix, databaseName.substr(prefix.size())};
}

std::string ServiceBackupPath(const std::string &databasePath, const std::string &backupFileName)
{
    const size_t separator = databasePath.find_last_of("\\/:");
    const std::string folder
        = separator == std::string::npos ? std::string() : databasePath.substr(0, separator + 1);
    return folder + backupFileName;
}

int RunBackupService(const std::string &databaseName, const std::string &backupFileName,
                     bool isBackup, const std::string &user, const std::string &password)
{
    const ServiceTarget target = SplitServiceDatabaseName(databaseName);
    return RunBackupServiceWithPath(databaseName,
                                    ServiceBackupPath(target.databaseName, backupFileName),
                                    isBackup, user, password);
}

int RunBackupServiceWithPath(const std::string &databaseName, const std::string &backupPath,
                             bool isBackup, const std::string &user, const std::string &password)
{
    const std::string caption = isBackup ? "Interbase Backup" : "Interbase Restore";
    const ServiceTarget target = SplitServiceDatabaseName(databaseName);
    FirebirdService service(SharedFirebirdLibrary());
    g_lastServiceLines.clear();
    ShowMessageWindow(caption, "");

    int code = cServiceDone;
    try {
        service.Attach(target.serverPrefix, user, password);
    } catch (const std::exception &error) {
        g_lastServiceError = error.what();
        CloseMessageWindow();
        return cServiceUnreachable;
    }
    // The local engine runs the service on a thread of its own that it never joins, and that
    // thread still tidies up after its output has ended. A process that ends (or shuts the client
    // library down) meanwhile has the engine torn down under it and dies, so the run is over only
    // once the threads its start brought are gone.
    const std::vector<long> threadsBefore = platform::ThreadsOfThisProcess();
    std::vector<long> serviceThreads;
    try {
        if (isBackup)
            service.StartBackup(target.databaseName, backupPath);
        else
            service.StartRestore(backupPath, target.databaseName);
        serviceThreads
            = platform::ThreadsStartedBetween(threadsBefore, platform::ThreadsOfThisProcess());
        followOutput(service, caption);
        CloseMessageWindow();
        if (isBackup && !ServiceBackupProven(g_lastServiceLines)) {
            g_lastServiceError = kServiceBackupUnproven;
            code = cServiceFailed;
        }
    } catch (const std::exception &error) {
        g_lastServiceError = error.what();
        code = cServiceFailed;
    }
    try {
        service.Detach();
    } catch (const std::exception &error) {
        // A service that failed while it ran stays failed: when the server went away in the
        // middle, the detach fails too, and code 1 would send the caller to gbak as if the service
        // manager had never been reached. The error of the run is the one to report.
        if (code != cServiceFailed) {
            g_lastServiceError = error.what();
            code = cServiceUnreachable;
        }
    }
    platform::WaitForThreadsToEnd(serviceThreads, kServiceThreadEndLimit);
    CloseMessageWindow();
    giveToolFileMode(target, isBackup ? backupPath : target.databaseName);
    return code;
}

bool ServiceBackupProven(const std::vector<std::string> &lines)
{
    std::string last;
    for (const std::string &line : lines) {
        const std::string text = lineText(line);
        if (startsWith(text, "error") || startsWith(text, "exiting before completion"))
            return false;
        if (!text.empty())
            last = text;
    }
    return startsWith(last, kServiceBackupClosing);
}

bool ServiceRestoreProven(const std::vector<std::string> &lines)
{
    bool closed = false;
    for (const std::string &line : lines) {
        const std::string text = lineText(line);
        if (startsWith(text, "error") || startsWith(text, "exiting before completion"))
            return false;
        closed = closed || text == kRestoreClosing;
    }
    return closed;
}

const std::string &LastServiceError()
{
    return g_lastServiceError;
}

const std::vector<std::string> &LastServiceLines()
{
    return g_lastServiceLines;
}

std::string ServiceMessageText(int code, const std::string &language)
{
    const bool italian = platform::AsciiUpperText(language) == "ITA";
    switch (code) {
    case 1:
        return italian ? "Non è stato possibile lanciare il processo gbak."
                       : "Der GBak-Prozess konnte nicht gestarted werden.";
    case 2:
        return (italian ? "Il programma gbak è terminato col seguente errore: "
                        : "GBak meldete folgenden Fehler: ")
               + g_lastServiceError;
    case 3:
        return italian ? "Non è stato possibile leggere il returncode del programma gbak."
                       : "Die Rückmeldung des GBak-Prozesses konnte nicht ausgelesen werden.";
    case 4:
        return italian ? "Non è stato possibile eseguire il programma gbak."
                       : "Das Hilfsprogramm GBak konnte nicht gefunden werden.";
    case 5:
        return italian ? "Non è stato possibile di creare il file di message."
                       : "Die Meldungsdatei konnte nicht erstellt werden.";
    case 6:
        return italian ? "Trovato la configurazione NOBACKUP."
                       : "Der Parameter NOBACKUP wurde gesetzt.";
    default:
        return {};
    }
}
