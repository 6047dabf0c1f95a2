#include "runs/LocalRoute.h"

#include "platform/FileAccess.h"
#include "runs/DatabaseRunLock.h"
#include "runs/MaintenanceContext.h"
#include "server/FirebirdConnection.h"
#include "server/FirebirdService.h"
#include "server/ServerPrefix.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const char *const kLocalServer = "localhost:";

bool exists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

bool loginRefused(const FirebirdError &error)
{
    return error.Holds(isc_login) || error.Holds(isc_login_error);
}

// No server answered (nothing listens, or the client library is missing: code 0).
bool noServer(const FirebirdError &error)
{
    return error.Code() == 0 || error.Holds(isc_network_error);
}

// The server could not open the file: its user lacks access to the file or its folder, or the
// file is not there (a restore creates it).
bool serverCannotOpen(const FirebirdError &error)
{
    if (!error.Holds(isc_io_error) || !error.Holds(isc_io_open_err))
        return false;
    if (error.HoldsSystemError(EACCES) || error.HoldsSystemError(EPERM)
        || error.HoldsSystemError(ENOENT))
        return true;
    // Through the network the server's error number arrives as its text, in the server's words.
    const std::string text = error.what();
    for (const char *reason :
         {"Permission denied", "Operation not permitted", "No such file or directory"})
        if (text.find(reason) != std::string::npos)
            return true;
    return false;
}

// Where the engine of a process keeps its lock files: FIREBIRD_LOCK, else Firebird 3's default.
std::string engineLockFolder()
{
    const char *configured = std::getenv("FIREBIRD_LOCK");
    return configured && *configured ? configured : "/tmp/firebird";
}

// Why this process cannot open the file with its own engine; empty when it can.
std::string ownEngineLacks(const std::string &path)
{
    const std::string user = "dieser Benutzer (" + platform::ProcessUserName() + ")";
    if (exists(path) && !platform::MayReadAndWrite(path))
        return user + " darf die Datei nicht lesen und schreiben";
    const std::string locks = engineLockFolder();
    const bool usable
        = exists(locks)
              ? platform::MayWorkInFolder(locks)
              : platform::MayWorkInFolder(std::filesystem::path(locks).parent_path().string());
    if (!usable)
        return user + " darf den Sperrordner " + locks + " der Firebird-Engine nicht benutzen";
    return {};
}

RouteDecision refused(const std::string &database, bool serverAnswered, const std::string &ownLack)
{
    RouteDecision decision;
    decision.route = LocalRoute::eRefused;
    const std::string server = std::string(kServerUser);
    const std::string serverLack
        = serverAnswered ? "der Benutzer " + server
                               + " des laufenden Firebird-Servers darf die Datei oder ihren "
                                 "Ordner nicht öffnen"
                         : "es läuft kein Firebird-Server auf diesem Rechner";
    const std::string mend
        = serverAnswered
              ? "Datei und Ordner dem Benutzer " + server + " geben (chown " + server + ":" + server
                    + ", Modus 0660) oder mit einem Benutzer arbeiten, "
                      "der die Datei öffnen darf"
              : "den Firebird-Server starten oder mit einem Benutzer arbeiten, der die "
                "Datei und den Sperrordner benutzen darf";
    decision.refusal.push_back("Die Datenbank " + database
                               + " ist nicht zu erreichen: " + serverLack + ", und " + ownLack
                               + ". Abhilfe: " + mend + ". Es läuft kein Schritt.");
    return decision;
}

RouteDecision ownEngineOrRefused(const std::string &database, bool serverAnswered)
{
    const std::string lack = ownEngineLacks(database);
    if (!lack.empty())
        return refused(database, serverAnswered, lack);
    RouteDecision decision;
    decision.route = LocalRoute::eOwnEngine;
    return decision;
}

RouteDecision loginRefusedDecision(const FirebirdError *error)
{
    RouteDecision decision;
    decision.route = LocalRoute::eRefused;
    decision.loginRefused = true;
    decision.refusal.push_back(kLoginRefused);
    if (error)
        decision.refusal.push_back(error->what());
    return decision;
}

} // namespace

LocalServerLogin AskLocalServerLogin(const std::string &user, const std::string &password,
                                     std::vector<std::string> &refusal)
{
    using Login = LocalServerLogin;
    FirebirdService service(SharedFirebirdLibrary());
    try {
        service.Attach(kLocalServer, user, password);
        service.Detach();
    } catch (const FirebirdError &error) {
        if (noServer(error))
            return Login::eNoServer;
        if (loginRefused(error) || password.empty()) {
            refusal = loginRefusedDecision(&error).refusal;
            return Login::eRefused;
        }
        return Login::eAccepted;
    }
    if (password.empty()) {
        refusal = loginRefusedDecision(nullptr).refusal;
        return Login::eRefused;
    }
    return Login::eAccepted;
}

namespace {

// The route of a local file that the server's user surely may read and write, where the server
// accepted the run's login: through the server, without asking it.
bool decidedFromFileFacts(const MaintenanceState &state, const std::string &database)
{
    if (state.localRoutes.count(database) > 0)
        return true;
    // No server answered the run's login: the engine of this process, as DecideLocalRoute would
    // find it.
    if (state.serverLogin == LocalServerLogin::eNoServer
        && ThroughLocalServer(database) != database) {
        state.localRoutes.emplace(database, ownEngineOrRefused(database, false));
        return true;
    }
    if (state.serverLogin != LocalServerLogin::eAccepted)
        return false;
    const std::string served = ThroughLocalServer(database);
    if (served == database || served.rfind(kLocalServer, 0) != 0
        || !platform::UserSurelyMayReadAndWrite(database, kServerUser))
        return false;
    RouteDecision decision;
    decision.route = LocalRoute::eLocalServer;
    decision.served = served;
    decision.fromFileFacts = true;
    state.localRoutes.emplace(database, std::move(decision));
    return true;
}

} // namespace

RouteDecision DecideLocalRoute(const std::string &user, const std::string &password,
                               const std::string &database, FirebirdConnection *keepOpen)
{
    const std::string served = ThroughLocalServer(database);
    if (served == database)
        return {};
    try {
        FirebirdConnection own(SharedFirebirdLibrary(), user, password);
        FirebirdConnection &connection = keepOpen ? *keepOpen : own;
        connection.Open(served);
        if (!keepOpen)
            connection.Close();
        if (password.empty()) {
            connection.Close();
            return loginRefusedDecision(nullptr);
        }
        RouteDecision decision;
        decision.route = LocalRoute::eLocalServer;
        decision.served = served;
        return decision;
    } catch (const FirebirdError &error) {
        if (noServer(error))
            return ownEngineOrRefused(database, false);
        if (loginRefused(error) || password.empty())
            return loginRefusedDecision(&error);
        if (serverCannotOpen(error))
            return ownEngineOrRefused(database, true);
        const std::string text = error.what();
        // Another program's engine holds the file: the server cannot reach past it, and the step
        // meets that program's lock on the own engine too and says so.
        if (text.find("already opened with engine instance") != std::string::npos
            || text.find("during \"lock\" operation") != std::string::npos)
            return ownEngineOrRefused(database, true);
        // Any other refusal (shut down, not a database, ...) comes from a server that reached the
        // file: the steps go through it and its answer is theirs.
        RouteDecision decision;
        decision.route = LocalRoute::eLocalServer;
        decision.served = served;
        return decision;
    }
}

const RouteDecision &RouteOf(const MaintenanceState &state, const std::string &database)
{
    AwaitRouteAhead(state, database);
    decidedFromFileFacts(state, database);
    const auto known = state.localRoutes.find(database);
    if (known != state.localRoutes.end())
        return known->second;
    return state.localRoutes
        .emplace(database, DecideLocalRoute(state.adminUser, state.adminPassword, database))
        .first->second;
}

void ForgetLocalRoutes(MaintenanceState &state)
{
    state.routesAhead.clear(); // waits for a decision still being made
    state.localRoutes.clear();
    state.serverRouteSaid = false;
    state.loginRefused = false;
    state.serverLogin.reset();
}

void DecideRouteAhead(const MaintenanceState &state, const std::string &database)
{
    if (ThroughLocalServer(database) == database || state.routesAhead.count(database) > 0
        || decidedFromFileFacts(state, database))
        return;
    std::shared_ptr<DatabaseRunLock> lock;
    std::string ignored;
    if (DatabaseRunLock::TryTake(state.runFolder, database, lock, ignored)
        != DatabaseRunLock::Result::eTaken)
        return;
    state.routesAhead.emplace(
        database,
        std::async(std::launch::async, [user = state.adminUser, password = state.adminPassword,
                                        database, lock = std::move(lock)]() mutable {
            RouteDecision decision = DecideLocalRoute(user, password, database);
            lock.reset();
            return decision;
        }).share());
}

void AwaitRouteAhead(const MaintenanceState &state, const std::string &database)
{
    const auto ahead = state.routesAhead.find(database);
    if (ahead == state.routesAhead.end())
        return;
    RouteDecision decision = ahead->second.get();
    state.routesAhead.erase(ahead);
    state.localRoutes.emplace(database, std::move(decision));
}

std::string NameOnRoute(const MaintenanceState &state, const std::string &database,
                        const std::string &name)
{
    if (RouteOf(state, database).route != LocalRoute::eLocalServer)
        return name;
    return name == database ? RouteOf(state, database).served : ThroughLocalServer(name);
}

std::string ServerRouteLine(const std::string &served)
{
    return "Der laufende Firebird-Server öffnet die Datenbanken dieses Rechners; die Schritte "
           "laufen über ihn, wie bei seinen Benutzern: "
           + served;
}

bool AdmitLocalDatabase(MaintenanceContext &context, const std::string &database)
{
    MaintenanceState &state = context.State();
    const RouteDecision &decision = RouteOf(state, database);
    if (decision.route == LocalRoute::eLocalServer && !state.serverRouteSaid) {
        state.serverRouteSaid = true;
        context.Messages().Add(ServerRouteLine(decision.served));
    }
    if (decision.route != LocalRoute::eRefused)
        return true;
    for (const std::string &line : decision.refusal)
        context.Messages().Add(line);
    if (decision.loginRefused)
        context.State().loginRefused = true;
    return false;
}

std::vector<std::string> LocalServerLoginRefusal(const std::string &user,
                                                 const std::string &password)
{
    std::vector<std::string> refusal;
    AskLocalServerLogin(user, password, refusal);
    return refusal;
}

bool LoginAcceptedForRun(MaintenanceContext &context, const std::vector<std::string> &databases)
{
    bool local = false;
    for (const std::string &database : databases)
        local = local || ThroughLocalServer(database) != database;
    if (!local)
        return true;
    MaintenanceState &state = context.State();
    std::vector<std::string> refusal;
    const LocalServerLogin login = context.AskLocalServerLogin(refusal);
    state.serverLogin = login;
    if (login != LocalServerLogin::eRefused)
        return true;
    for (const std::string &line : refusal)
        context.Messages().Add(line);
    context.State().loginRefused = true;
    return false;
}
