#pragma once

#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>
#include <vector>

// Where an action stands in the main window: its place in the window's action list (the design
// order, which the configuration dialog shows), and its menu entry. A menu lists its entries by
// group, a separator between two groups, and within a group by entry number. The window's own
// actions (backup, restore, health, server, log, information) have places of the same kind.
struct ActionPlace
{
    int listPlace;
    const char *menu; // the menu's caption: "&Datenbank"
    int menuGroup;
    int menuEntry;
};

// One action that runs the same operation on each selected database, in both programs: the
// window's action with its caption, hint, picture, menu entry and toolbar key, and `wartung`'s
// command with its line of the usage text. The window runs every row through one handler, the
// command-line tool through one command; a new per-database action is one row here, its
// operation, its picture and its page in the manual.
struct DatabaseAction
{
    const char *name; // the design name, also the key of section [Buttons]: "acDoOnline"
    const char *command; // the command word of wartung: "freigeben"
    const char *caption; // with the accelerator's "&": "Frei&geben"
    const char *hint; // the tooltip and status line
    const char *category; // the action's category in the action list: "Datenbank"
    const char *picture; // the picture's file name in resources/icons, without ".svg"
    const char *shortcut; // the key in Qt's portable text ("Ctrl+P"); empty for none
    const char *usage; // the usage text's description of the command, on one line
    ActionPlace place;
    // The window asks before the run when others are attached to a selected database, naming
    // the step by the caption without its "&" (DisconnectStepName). `wartung` never asks.
    bool asksBeforeDisconnecting;
    Operation operation;
    // For an action whose operation can succeed and still find something the administrator must
    // look at (a validation that found damage): the same operation, which also sets `found` then
    // and never clears it. `wartung` ends such a run with its own status. Empty for the others.
    std::function<bool(MaintenanceContext &context, const std::string &database, bool &found)>
        operationWithFindings;
};

// The per-database actions in the order of wartung's usage text.
const std::vector<DatabaseAction> &DatabaseActions();

// The row of a command word; nullptr when no row has it.
const DatabaseAction *FindDatabaseAction(const std::string &command);

// The caption without its accelerator's "&", as the disconnect question names the step:
// "&Neuaufbau" gives "Neuaufbau".
std::string DisconnectStepName(const DatabaseAction &action);

// The action's line of the usage text: two blanks, the command word padded to twenty columns,
// the description and a line break.
std::string UsageLine(const DatabaseAction &action);
