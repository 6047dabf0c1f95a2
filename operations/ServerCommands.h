#pragma once

#include "runs/MaintenanceContext.h"

#include <functional>

// The commands that act on the database server as a whole: stopping and starting its services
// (deleting its log file is logview/LogFileDeletion.h). Each returns true when it did what it was
// asked; the main window ignores that, the command-line tool turns it into its exit status.

// Whether the database server of this machine runs: something listens on Firebird's port 3050.
bool FirebirdServerRuns();

// Asks first (StopQuestionText, "Nein" the default); stops the guardian, then (only when that
// worked) the server. Any output of a command counts as failure; a failure's line is followed by
// the command's own non-blank lines. Returns false when the user said no or a stop failed.
bool StopServer(MaintenanceContext &context);
// Starts the guardian service. A server that runs already (`serverRuns` answers true) is left as
// it is and kServerAlreadyRunning said: a success.
bool StartServer(MaintenanceContext &context,
                 const std::function<bool()> &serverRuns = FirebirdServerRuns);

// The question: its text as it has always been, and on a line below it what it acts on.
std::string StopQuestionText();

inline constexpr const char *kStopQuestion
    = "Achtung: Sie sind dabei, den Serverdienst zu beenden. \r\nWollen Sie fortfahren?";
inline constexpr const char *kGuardianNotStopped
    = "Der Interbase Guardian konnte nicht beendet werden";
inline constexpr const char *kServerNotStopped = "Der Interbase Server konnte nicht beendet werden";
inline constexpr const char *kServerStopped = "Der Interbase Server wurde beendet";
inline constexpr const char *kGuardianNotStarted
    = "Der Interbase Guardian konnte nicht gestarted werden";
inline constexpr const char *kGuardianStarted = "Der Interbase Guardian wurde gestarted";
inline constexpr const char *kServerAlreadyRunning = "Der Firebird-Dienst läuft bereits";
