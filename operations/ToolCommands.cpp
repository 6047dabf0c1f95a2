/*
 * Builds the command lines for gfix and gbak, checks names and folders before a tool runs, and
 * interprets what the tool left in the run's state. The refusing functions return true when the
 * operation must stop, whereas TakeBackupFileLock returns true when it may go on.
 */
#include "operations/ToolCommands.h"

#include "platform/FileReplace.h"
#include "platform/ServerTools.h"
#include "platform/TemporaryFolder.h"
#include "runs/DatabaseRunLock.h"

#include <filesystem>
#include <system_error>

namespace {

// The folder must end with its separator, as the file name is appended directly.
std::string toolProgram(const std::string &toolsFolder, const char *fileName)
{
    const std::string path = (toolsFolder.empty() ? std::string("./") : toolsFolder) + fileName;
    if (path.find_first_of(" \t") == std::string::npos)
        return path;
    return "\"" + path + "\"";
}

} // namespace

std::string GfixProgram(const MaintenanceState &state)
{
    return toolProgram(state.toolsFolder, platform::kGfixFileName);
}

std::string GbakProgram(const MaintenanceState &state)
{
    return toolProgram(state.toolsFolder, platform::kGbakFileName);
}

// The quotes around the database hold only if the name contains none, so callers pass it through
// RefuseQuotedName first.
std::string GfixCommandLine(const MaintenanceState &state, const std::string &options,
                            const std::string &database)
{
    return GfixProgram(state) + " " + options + " -User " + state.adminUser + " -Password "
           + state.adminPassword + " \"" + database + "\"";
}

bool RefuseQuotedName(MaintenanceContext &context, const std::string &name)
{
    // A name with both faults gets only the message about the quote.
    if (name.find('"') != std::string::npos)
        context.Messages().Add(kQuotedDatabaseName + name);
    else if (name.starts_with('-'))
        context.Messages().Add(kSwitchLikeDatabaseName + name);
    else
        return false;
    return true;
}

bool TakeBackupFileLock(MaintenanceContext &context, const std::string &backupFile)
{
    if (!context.State().isVersion7)
        return true;
    return TakeRunLock(context, backupFile, "die Sicherungsdatei " + backupFile);
}

bool RefuseUnusableTempFolder(MaintenanceContext &context)
{
    const std::string &folder = context.State().tempFolder;
    // With isVersion7 the backup does not go to the temp folder, so its state does not matter.
    if (context.State().isVersion7)
        return false;
    if (folder.find('"') != std::string::npos) {
        context.Messages().Add(kQuotedTempFolder + folder);
        return true;
    }
    std::string privateFolder;
    std::string error;
    if (folder == platform::PrivateTemporaryFolderName()) {
        if (platform::MakePrivateTemporaryFolder(privateFolder, error))
            return false;
        context.Messages().Add(error);
        return true;
    }
    // A folder of the user's choice that is missing is made now, before anything is changed; the
    // backup could not be written otherwise, after every user was disconnected.
    std::error_code failure;
    // An empty setting passes without a check, and an existing folder needs no work.
    if (folder.empty() || std::filesystem::is_directory(folder, failure))
        return false;
    std::filesystem::create_directories(folder, failure);
    // The folder's presence decides, not the error code, so one that another process created
    // meanwhile is accepted; the code only supplies the reason for the message.
    if (std::filesystem::is_directory(folder))
        return false;
    context.Messages().Add("Der Ordner für temporäre Dateien " + folder
                           + " fehlt und konnte nicht angelegt werden: "
                           + (failure ? platform::DescribeSystemError(failure.value())
                                      : std::string("Der Pfad ist kein Ordner")));
    return true;
}

bool DisconnectDone(const MaintenanceContext &context)
{
    const auto &lines = context.State().outputLines;
    if (lines.empty())
        return true;
    const std::string answer = kAlreadyDisconnectedAnswer;
    // Only the beginning is compared because the database's name follows it. A second line means
    // gfix reported something more, and the disconnect does not count as done.
    return lines.size() == 1 && lines.front().compare(0, answer.size(), answer) == 0;
}

bool ToolPrintedNothing(const MaintenanceContext &context)
{
    return context.State().outputLines.empty();
}

bool ToolEndedWithoutError(const MaintenanceContext &context)
{
    return context.State().toolExitCode == 0;
}

void AppendToolOutput(MaintenanceContext &context)
{
    for (const std::string &line : context.State().outputLines)
        context.Messages().Add(line);
}
