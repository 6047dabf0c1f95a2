#pragma once

#include "runs/MaintenanceContext.h"

#include <optional>
#include <string>
#include <vector>

// Steps that need a database to themselves (a validation, a restore over it, taking it down
// without forcing anyone off) fail while others work with it. The tool's or server's answer then
// says so in English only; the attachments counted through the client tell it for sure, and
// DatabaseInUseLine tells the administrator what it means and what to do
// (operations/FailureGuidance.h).

// The number of other attachments of users to the database (system attachments and this reading's
// own not counted), read from MON$ATTACHMENTS through the server: a local name through the running
// server on this machine. None when they cannot be read.
std::optional<int> CountOtherAttachments(const MaintenanceState &state,
                                         const std::string &database);

// "Die Datenbank wird benutzt (2 Verbindungen); die Prüfung braucht sie für sich allein. ..." with
// the step as its subject ("die Prüfung", "die Wiederherstellung"), the count where it is known,
// and what to do: "Trennen" first disconnects all users, or the step runs when nobody works.
std::string DatabaseInUseLine(const std::optional<int> &attachments, const std::string &step);

inline constexpr const char *kValidationStep = "die Prüfung";
inline constexpr const char *kRestoreStep = "die Wiederherstellung";
inline constexpr const char *kRepairStep = "die Reparatur";
