#pragma once

#include "server/ServerNames.h"

#include <string>
#include <vector>

class FirebirdConnection;
class MaintenanceContext;
struct MaintenanceState;

// Databases of this machine are reached the way the server's users reach them: where the local
// Firebird server runs and can open the file, every step that opens a local name goes through it,
// as "localhost:" + the absolute path, with the configured AdminUser and AdminPassword; the engine
// of this process (and of gfix and gbak) serves only where no server can. The server keeps the
// files it opens to itself, so a run on the own engine would lock out every user of the server
// for its length, and the server can open files that an ordinary user may not.
//
// The decision is made once per database and run, before its first step, by an attachment through
// the client library, and every step of the run keeps to it: the tools, the backup and restore
// services, the rights step, the checks of a restore and the health figures.

enum class LocalRoute {
    eAsNamed, // a name with a server in front (or one the client reads on its own): as written
    eLocalServer, // the local server runs and opens the file: through it
    eOwnEngine, // no local server runs, or it cannot open the file: the engine of this process
    eRefused, // neither the server nor this process can open the file: no step runs
};

struct RouteDecision
{
    LocalRoute route = LocalRoute::eAsNamed;
    std::string served; // the name through the local server: "localhost:" + absolute path
    // eRefused: the German line that names who lacks access to what and what would mend it, or
    // kLoginRefused; then the server's own line where it gave one.
    std::vector<std::string> refusal;
    bool loginRefused = false; // the server refused the configured user or password
    // eLocalServer decided without an attachment, from the facts of the file (see RouteOf): the
    // server has not been seen to open it.
    bool fromFileFacts = false;
};

inline constexpr const char *kLoginRefused
    = "Anmeldung am Firebird-Server abgelehnt: Benutzer oder Passwort in den Einstellungen "
      "(AdminUser/AdminPassword) prüfen";

// The user the local server runs as (Debian's packages).
inline constexpr const char *kServerUser = "firebird";

// Decides the route of one database afresh by attaching to it through the local server with the
// user and password: it opens (or refuses for a reason of the database itself, such as a shutdown)
// - through the server; no server answers, or its user may not open the file (or the file is not
// there yet) - the own engine where this process may use the file and the engine's lock folder;
// otherwise refused. A refused login refuses too. Where keepOpen is given and the server opened the
// database, the connection stays open in it.
RouteDecision DecideLocalRoute(const std::string &user, const std::string &password,
                               const std::string &database, FirebirdConnection *keepOpen = nullptr);

// The route of the database in the run in progress: decided at the first call of a run, kept in the
// state (the run driver forgets the routes when a run starts). Once the local server has accepted
// the run's login, a file that the server's user surely may read and write (its modes and those of
// the folders above it say so, no access control list) goes through the server without an
// attachment to decide it, and where no server answered the login, the engine of this process is
// decided at once; any other name is decided by DecideLocalRoute.
const RouteDecision &RouteOf(const MaintenanceState &state, const std::string &database);
void ForgetLocalRoutes(MaintenanceState &state);

// Decides the route of the next database of a list while the one before it runs, so that a list
// run does not wait for the decisions: under that database's run lock, taken without waiting and
// let go once the decision is made; where another run holds it, nothing is decided ahead.
void DecideRouteAhead(const MaintenanceState &state, const std::string &database);
// Waits for a decision made ahead for the database and keeps it for the run; its lock is gone
// then. Called before the database's own run lock is taken.
void AwaitRouteAhead(const MaintenanceState &state, const std::string &database);

// The name a step uses for `name` (the database itself, or a file the run creates beside it) on
// the database's route: "localhost:" + its absolute path through the server, else as given.
std::string NameOnRoute(const MaintenanceState &state, const std::string &database,
                        const std::string &name);

std::string ServerRouteLine(const std::string &served);

// The run driver's gate before a database's first step: false, with the refusal's lines in the
// messages list, when the database cannot be opened on either route. The first database of a run
// that goes through the local server adds ServerRouteLine, once in the run.
bool AdmitLocalDatabase(MaintenanceContext &context, const std::string &database);

// How the local server answers a login at its service manager.
enum class LocalServerLogin {
    eNoServer, // nothing answers on this machine (or the client library is missing)
    eAccepted,
    eRefused,
};
// The local server's answer to the user and password; `refusal` holds LocalServerLoginRefusal's
// lines where it refuses.
LocalServerLogin AskLocalServerLogin(const std::string &user, const std::string &password,
                                     std::vector<std::string> &refusal);

// The local server's answer to the user and password, asked once at the service manager: empty
// when it accepts them or no local server answers; otherwise kLoginRefused and the server's own
// line. An empty password is refused whenever the server answers.
std::vector<std::string> LocalServerLoginRefusal(const std::string &user,
                                                 const std::string &password);

// Before a run's first step, where one of its databases is a local name: false, with
// LocalServerLoginRefusal's lines in the messages list and MaintenanceState::loginRefused set (a
// settings error), when the local server refuses the login (asked through
// MaintenanceContext::AskLocalServerLogin); where it accepts it,
// MaintenanceState::serverLogin keeps the answer for the routes of the run: where no server
// answered, every local name is decided for the engine of this process without asking again.
bool LoginAcceptedForRun(MaintenanceContext &context, const std::vector<std::string> &databases);
