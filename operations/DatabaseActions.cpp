/*
 * Holds one constant table that ties each per-database operation to its texts, menu place and
 * command word, and looks rows up or formats them for display. The operations themselves live
 * elsewhere; the rows only store callables to them. The lookup hands out pointers into the table,
 * and the two text helpers work on a row the caller already has, so nothing here runs an operation
 * or changes state.
 */
#include "operations/DatabaseActions.h"

#include "operations/CheckOperations.h"
#include "operations/Rebuild.h"
#include "operations/Repair.h"

#include <algorithm>

const std::vector<DatabaseAction> &DatabaseActions()
{
    // Built on the first call and constant afterwards, so references and row pointers stay valid
    // until the program's static objects are destroyed. The initializers are positional: two
    // swapped strings would still compile. A final {} leaves operationWithFindings empty, and
    // calling an empty std::function throws, so test it first.
    static const std::vector<DatabaseAction> actions = {
        {"acDoValidate",
         "pruefen",
         "Auf &Fehler prüfen",
         "Datenbank(en) auf eventuelle Fehler überprüften",
         "Aktionen",
         "00-validate",
         "Ctrl+P",
         "Datenbank(en) auf Fehler prüfen",
         {6, "&Datenbank", 0, 0},
         false,
         DoValidate,
         ValidateReportingFindings},
        {"acDoShutdown",
         "trennen",
         "&Alle Benutzer trennen",
         "Alle Benutzer von der/den Datenbank(en) trennen ",
         "Aktionen",
         "01-disconnect",
         "",
         "alle Benutzer von der/den Datenbank(en) trennen",
         {3, "&Datenbank", 0, 1},
         true,
         DoShutdown,
         {}},
        {"acDoOnline",
         "freigeben",
         "Frei&geben",
         "Datenbank wieder für alle Benutzer freigeben",
         "Datenbank",
         "15-online",
         "",
         "Datenbank(en) wieder für alle Benutzer freigeben",
         {4, "&Datenbank", 0, 2},
         false,
         DoOnline,
         {}},
        {"acSweepOn",
         "sweep-an",
         "Autom. Aufräumen (Sweep) &aktivieren",
         "Automatisches Aufräumen (Sweep) der Datenbank(en) aktivieren",
         "Aktionen",
         "03-sweep-on",
         "",
         "automatisches Aufräumen (Sweep) aktivieren",
         {1, "S&weep", 0, 1},
         false,
         SweepOn,
         {}},
        {"AcSweepOff",
         "sweep-aus",
         "Autom. Aufräumen (Sweep) &deaktivieren",
         "Automatisches Aufräumen (Sweep) der Datenbank(en) deaktivieren",
         "Aktionen",
         "02-sweep-off",
         "",
         "automatisches Aufräumen (Sweep) deaktivieren",
         {0, "S&weep", 0, 0},
         false,
         SweepOff,
         {}},
        {"acDoSweep",
         "sweep",
         "Manueller &Sweep",
         "Manuellen Sweep der Datenbank(en) durchführen",
         "Aktionen",
         "04-sweep",
         "",
         "manuellen Sweep durchführen",
         {2, "S&weep", 1, 0},
         false,
         DoSweep,
         {}},
        {"acDoRestruct",
         "neuaufbau",
         "&Neuaufbau",
         "Neuaufbau (Sichern und Wiederherstellen) der Datenbank(en) durchführen",
         "Aktionen",
         "05-rebuild",
         "",
         "Neuaufbau (Sichern und Wiederherstellen) durchführen",
         {7, "&Datenbank", 1, 0},
         true,
         DoRestruct,
         {}},
        {"acRepair",
         "reparieren",
         "&Reparieren",
         "Reparatur der Datenbank(en) durchführen",
         "Aktionen",
         "06-repair",
         "",
         "Reparatur durchführen",
         {10, "&Datenbank", 1, 1},
         true,
         DoRepair,
         {}},
    };
    return actions;
}

const DatabaseAction *FindDatabaseAction(const std::string &command)
{
    const auto &actions = DatabaseActions();
    // Compares the text exactly, case included, so "Sweep" does not find "sweep". If two rows
    // shared a command word, the first would win.
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [&](const DatabaseAction &a) { return command == a.command; });
    return found == actions.end() ? nullptr : &*found;
}

std::string DisconnectStepName(const DatabaseAction &action)
{
    std::string name = action.caption;
    // Removes every "&", not just the first, so a caption with a literal "&&" would lose both.
    std::erase(name, '&');
    return name;
}

std::string UsageLine(const DatabaseAction &action)
{
    std::string line = std::string("  ") + action.command;
    // Pads to column 22, the two leading blanks included: "  sweep" has 7 characters and gets 15
    // blanks. The size() + 1 keeps at least one blank before the description when a command word
    // has 20 or more characters, and stops resize from cutting it off.
    line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
    return line + action.usage + "\n";
}
