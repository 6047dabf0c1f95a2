#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Deletes the server's log file (the one the settings name) after asking (DeleteQuestionText,
// "Nein" the default); reports a missing file and a failed delete in error boxes. Returns true when
// the file was deleted.
bool DeleteLogFile(MaintenanceContext &context);

// The question: its text as it has always been, and on a line below it the file it deletes.
std::string DeleteQuestionText(const std::string &logFile);

inline constexpr const char *kNoLogFile = "Es wurde keine Logdatei gefuunden";
inline constexpr const char *kDeleteQuestion = "Möchten sie die Logdatei löschen?";
inline constexpr const char *kLogNotDeleted = "Die Logdatei konnte nicht gelöscht werden.";
