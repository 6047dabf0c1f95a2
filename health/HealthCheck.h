#pragma once

#include "health/DatabaseHealth.h"
#include "health/HealthVerdict.h"
#include "runs/DatabaseSelection.h"
#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>
#include <vector>

// The health look, one for both programs: the local server's login asked once where a name is
// local, then every database read and judged, several at the same time (each attachment waits
// mostly for the server). It needs neither gfix nor gbak and takes no run lock: it only reads.

// Reads and judges one database with the given credentials (what "Aktualisieren" does again),
// together with the standard descriptors of the local server that reaches it.
DatabaseHealth ReadDatabaseHealth(const std::string &user, const std::string &password,
                                  const std::string &database, const HealthThresholds &thresholds);

// Reads and judges several databases, up to eight at the same time, and gives the results in the
// order of the names. The local servers' standard descriptors are read once for all of them.
// `read`, where given, is called once a database is read, on the thread that read it.
std::vector<DatabaseHealth> ReadDatabasesHealth(const std::string &user,
                                                const std::string &password,
                                                const std::vector<std::string> &databases,
                                                const HealthThresholds &thresholds,
                                                const std::function<void()> &read = {});

// Before the look: where one of the names is local, the local server's refusal of the user and
// password (LocalServerLoginRefusal's lines, a settings error); empty when it accepts them, no
// local server answers, or no name is local.
std::vector<std::string> HealthLoginRefusal(const std::string &user, const std::string &password,
                                            const std::vector<std::string> &databases);

// The look as the window's action runs it on the selection, with the context's credentials: the
// combo's database (added to its entries) or the list's non-blank lines, trimmed. The databases
// are read off the calling thread while it repaints (RepaintWhileWaiting) and moves the progress
// window, one step per database read; a single database's progress follows the duration of its
// last look, and a look that could read it leaves its own. The messages list gets, for each
// database in the order of the names, the route line (ServerRouteLine) before the first database
// read through the local server, "Zustand von <name>: <verdict>" and the reasons indented; a list
// separates the databases (kSeparator) and ends with the summary line (ListSummary, Warnung and
// Kritisch counting as a success with warning, Fehler as a failure). A refused login adds its
// lines, sets MaintenanceState::loginRefused and reads nothing. Gives the results.
std::vector<DatabaseHealth> CheckHealthOfSelection(MaintenanceContext &context,
                                                   DatabaseSelection &selection,
                                                   const HealthThresholds &thresholds);
