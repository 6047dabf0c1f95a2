#pragma once

#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <string>

// The run driver: applies one per-database operation to the selected database or to every non-blank
// line of the database list, separates the reports, moves the progress window and ends a list run
// with a summary box that counts what happened (ListSummary); with the context's
// SummaryAsMessage it is the last line of the messages list instead. Database names are trimmed
// before they are used or remembered; a name that is empty then counts as blank. What the action
// chose before the run (a backup target) is captured in the operation. The progress window is
// opened for one database too (it appears only once the run has taken about a second) and shows
// each database as its step; for one database it follows the duration of the last run the
// context's RunDurations keep, and a run that succeeded leaves its own there.
//
// When the context's stop is requested (the program is closing), no further operation starts: the
// run adds kStopped to the messages list, closes the progress window and ends without a summary
// box. When a cancel is requested, the operation fails at the step whose tool was stopped; the run
// adds one line (kCancelled ...) naming that step (a step that begins an action by the action:
// "Sicherung", "Wiederherstellung"), the database and its state (unless the operation's own lines
// said it already), and that the rest of a list is skipped, and ends without a summary box. A
// cancel from outside (the program is told to end) gives the same line for the database whose step
// it ended, and kStopped before the next.
void RunOnSelection(MaintenanceContext &context, DatabaseSelection &selection,
                    const Operation &operation);

// The summary of a list run: "3 erfolgreich, davon 1 mit Warnung, 1 fehlgeschlagen".
std::string ListSummary(int succeeded, int withWarning, int failed);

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
inline constexpr const char *kCancelled = "Abgebrochen";
inline constexpr const char *kRestSkipped = "die übrigen Datenbanken werden übersprungen";
// Asked before a run is cancelled (Abbrechen in the progress window).
inline constexpr const char *kCancelQuestion
    = "Soll die laufende Aktion abgebrochen werden?\r\nDas laufende Programm wird gestoppt, "
      "die übrigen Datenbanken werden übersprungen.";
// Asked when the main window is asked to close during a run (Ja, Nein, Abbrechen); added once the
// request is taken.
inline constexpr const char *kCloseRequested
    = "Das Programm wird beendet, sobald die laufende Aktion endet";
inline constexpr const char *kCloseQuestion
    = "Eine Aktion läuft noch. Soll sie jetzt abgebrochen und das Programm dann beendet werden?"
      "\r\n\r\nJa: Das laufende Programm wird gestoppt; die Datenbank wird in den Zustand "
      "zurückgebracht, den sie vor der Aktion hatte, soweit die Aktion das kann (nach dem "
      "Austausch "
      "ist die wiederhergestellte Datenbank an ihrer Stelle und für alle Benutzer freigegeben). "
      "Erst dann endet das Programm."
      "\r\nNein: Die laufende Datenbank wird noch fertig bearbeitet, die übrigen werden "
      "übersprungen; dann endet das Programm.\r\nAbbrechen: Das Programm bleibt offen, die Aktion "
      "läuft weiter.";
