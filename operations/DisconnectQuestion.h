#pragma once

#include "runs/MaintenanceContext.h"

#include <string>
#include <vector>

// "Alle Benutzer trennen", "Neuaufbau" and "Reparieren" throw every other user off the database.
// The desktop program asks first when someone else is attached; `wartung`, told explicitly what to
// do, does not ask.

struct AttachedDatabase
{
    std::string database;
    int attachments = 0; // other users' attachments, above 0
};

// The databases among `databases` that others are attached to now, in their order, with their
// count (CountOtherAttachments). A database whose attachments cannot be read is not among them.
std::vector<AttachedDatabase> DatabasesInUse(const MaintenanceState &state,
                                             const std::vector<std::string> &databases);

// The question before `action` (its caption, "Alle Benutzer trennen"), naming the database and
// its attachments, or for several the databases and the total; empty when none is attached.
std::string DisconnectQuestionText(const std::string &action,
                                   const std::vector<AttachedDatabase> &attached);

// Asks DisconnectQuestionText ("Nein" the default) when others are attached to any of the
// databases; true when the action may run (nobody attached, or the answer was "Ja").
bool ConfirmDisconnect(MaintenanceContext &context, const std::string &action,
                       const std::vector<std::string> &databases);
