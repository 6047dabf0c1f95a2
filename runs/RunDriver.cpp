#include "runs/RunDriver.h"

#include "platform/ServerTools.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

bool fileExists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// Both tools must be there before any database is touched.
bool toolsPresent(MaintenanceContext &context)
{
    const std::string missing = MissingToolLine(context.State().toolsFolder);
    if (missing.empty())
        return true;
    context.Messages().Add(missing);
    return false;
}

// An operation that throws counts as failed; the run goes on and still ends properly.
bool runOperation(MaintenanceContext &context, const Operation &operation,
                  const std::string &database, const OperationTexts &texts)
{
    try {
        return operation(context, database, texts);
    } catch (const std::exception &error) {
        context.Messages().Add(std::string(kUnexpectedFailure) + ": " + error.what());
    } catch (...) {
        context.Messages().Add(kUnexpectedFailure);
    }
    return false;
}

void runOnSingleDatabase(MaintenanceContext &context, DatabaseSelection &selection,
                         const Operation &operation, const OperationTexts &texts)
{
    const std::string database = selection.DatabaseText();
    if (database.empty()) {
        context.Messages().Add(kNoDatabase);
        return;
    }
    const std::vector<std::string> entries = selection.DatabaseEntries();
    if (std::find(entries.begin(), entries.end(), database) == entries.end())
        selection.AddDatabaseEntry(database);
    if (context.StopRequested()) {
        context.Messages().Add(kStopped);
        return;
    }
    runOperation(context, operation, database, texts);
}

void runOnList(MaintenanceContext &context, DatabaseSelection &selection,
               const Operation &operation, const OperationTexts &texts)
{
    const std::string listText = selection.DatabaseListText();
    if (platform::Trimmed(listText).empty()) {
        context.Messages().Add(kNoDatabases);
        return;
    }
    const std::vector<std::string> lines = platform::SplitLines(listText);
    const int lineCount = static_cast<int>(lines.size());
    UserInterface &ui = context.Ui();
    int failures = 0;
    ui.ShowProgress(kProgressMessage, lineCount, 0);
    for (const std::string &line : lines) {
        if (!platform::Trimmed(line).empty()) {
            if (context.StopRequested()) {
                context.Messages().Add(kStopped);
                break;
            }
            if (!runOperation(context, operation, line, texts))
                ++failures;
            context.Messages().Add(kSeparator);
        }
        ui.StepProgress(1);
    }
    ui.CloseProgress();
    if (context.StopRequested())
        return; // the program is closing; a summary box would hold it up

    const std::string count = std::to_string(lineCount);
    if (failures > 0)
        ui.ShowMessage(UserInterface::MessageKind::Error,
                       "Bei " + std::to_string(failures) + " von " + count
                           + " Aktionen wurden Fehler festgestellt",
                       UserInterface::Buttons::Ok);
    else
        ui.ShowMessage(UserInterface::MessageKind::Information,
                       count + " Aktionen erfolgreich abgeschlossen", UserInterface::Buttons::Ok);
}

} // namespace

std::string MissingToolLine(const std::string &toolsFolder)
{
    if (!fileExists(toolsFolder + platform::kGfixFileName))
        return "Das Hilfsprogramm GFix konnte nicht im Verzeichnis " + toolsFolder
               + " gefunden werden";
    if (!fileExists(toolsFolder + platform::kGbakFileName))
        return "Das Hilfsprogramm GBak konnte nicht im Verzeichnis " + toolsFolder
               + " gefunden werden";
    return {};
}

void RunOnSelection(MaintenanceContext &context, DatabaseSelection &selection,
                    const Operation &operation, const std::string &text1, const std::string &text2,
                    const std::string &text3, const std::string &text4, const std::string &text5)
{
    context.Messages().Clear();
    context.State().outputLines.clear();
    context.State().backupFilesOfRun.clear();
    context.Ui().ProcessPendingMessages();
    if (!toolsPresent(context))
        return;
    const OperationTexts texts {text1, text2, text3, text4, text5};
    if (selection.IsSingleDatabaseMode())
        runOnSingleDatabase(context, selection, operation, texts);
    else
        runOnList(context, selection, operation, texts);
}
