#pragma once

#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <string>

// The run driver: applies one per-database operation to the selected database or to every non-blank
// line of the database list, separates the reports, moves the progress window and ends a list run
// with a summary box. The five texts are bundled once into OperationTexts and handed to the
// operation unchanged. When the context's stop is requested (the program is closing), no further
// operation starts: the run adds kStopped to the messages list, closes the progress window and ends
// without a summary box.
void RunOnSelection(MaintenanceContext &context, DatabaseSelection &selection,
                    const Operation &operation, const std::string &text1 = {},
                    const std::string &text2 = {}, const std::string &text3 = {},
                    const std::string &text4 = {}, const std::string &text5 = {});

// The line that says which of the tools (gfix first, then gbak) the tools folder lacks; empty when
// both are there. A run starts only with both.
std::string MissingToolLine(const std::string &toolsFolder);

inline constexpr const char *kSeparator
    = "-------------------------------------------------------------";
inline constexpr const char *kNoDatabase = "Es muss eine Datenbank angegeben werden";
inline constexpr const char *kNoDatabases = "Es muss mindestens eine Datenbank angegeben werden";
inline constexpr const char *kProgressMessage = "Bitte warten...";
inline constexpr const char *kStopped
    = "Das Programm wird beendet: die übrigen Datenbanken werden übersprungen";
inline constexpr const char *kUnexpectedFailure
    = "Die Aktion wurde durch einen unerwarteten Fehler abgebrochen";
