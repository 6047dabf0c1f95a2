/*
 * Runs the health look for one database or a whole selection and reports it in the window's
 * messages. CheckHealthOfSelection collects the names, checks for a stop and a refused login, and
 * then has readWhileRepainting start a background thread. That thread calls ReadDatabasesHealth,
 * which spreads the databases over several readers, while the calling thread keeps the window and
 * its progress moving. Messages are written by the calling thread, before the reading starts or
 * after it has ended.
 */
#include "health/HealthCheck.h"

#include "health/HealthReader.h"
#include "health/LocalServerStreams.h"
#include "platform/TextRules.h"
#include "runs/LocalRoute.h"
#include "runs/RunDriver.h"
#include "server/FirebirdLibrary.h"
#include "server/ServerNames.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace {

// Attachments read at the same time: enough to keep the server busy while each waits for its
// answers, few enough not to crowd a small server.
constexpr std::size_t kParallelReadings = 8;

// How often the waiting window repaints and moves its progress.
constexpr std::chrono::milliseconds kRepaintInterval {20};

// Reads the database and judges it with the files on its server's standard descriptors.
DatabaseHealth readAndJudge(const std::string &user, const std::string &password,
                            const std::string &database, const HealthThresholds &thresholds,
                            std::vector<ServerStreamFile> serverStreamFiles)
{
    // The reader is local to the call, so that parallel calls share the client library but not a
    // reader.
    HealthReader reader(SharedFirebirdLibrary(), user, password);
    DatabaseHealth health = reader.Read(database);
    // Must be set before JudgeHealth, which weighs these files together with the figures.
    health.serverStreamFiles = std::move(serverStreamFiles);
    JudgeHealth(health, thresholds);
    return health;
}

// The trimmed names of the selection; a single database that is not among the combo's entries
// yet becomes one. Empty, with kNoDatabase or kNoDatabases in the messages, when none is given.
std::vector<std::string> selectedDatabases(MaintenanceContext &context,
                                           DatabaseSelection &selection)
{
    std::vector<std::string> names;
    if (selection.IsSingleDatabaseMode()) {
        const std::string database = platform::Trimmed(selection.DatabaseText());
        if (database.empty()) {
            context.Messages().Add(kNoDatabase);
            return names;
        }
        const std::vector<std::string> entries = selection.DatabaseEntries();
        // The comparison uses the trimmed name, so blanks around it do not lead to a second entry.
        if (std::find(entries.begin(), entries.end(), database) == entries.end())
            selection.AddDatabaseEntry(database);
        names.push_back(database);
        return names;
    }
    // One name a line, in the order of the text. Blank lines are dropped; a name given twice is
    // kept twice and read twice.
    for (const std::string &line : platform::SplitLines(selection.DatabaseListText()))
        if (std::string name = platform::Trimmed(line); !name.empty())
            names.push_back(std::move(name));
    if (names.empty())
        context.Messages().Add(kNoDatabases);
    return names;
}

// Reads the databases on a thread of their own while this one repaints and steps the progress
// once for each database read.
std::vector<DatabaseHealth> readWhileRepainting(MaintenanceContext &context,
                                                const std::vector<std::string> &names,
                                                const HealthThresholds &thresholds)
{
    const MaintenanceState &state = context.State();
    std::vector<DatabaseHealth> results;
    std::exception_ptr failure;
    std::atomic<std::size_t> read {0};
    std::atomic<bool> finished {false};
    // User and password are copied into the thread's own variables before it starts, so it does
    // not touch the window's state while this thread goes on handling it.
    std::thread reader([&, user = state.adminUser, password = state.adminPassword] {
        try {
            results = ReadDatabasesHealth(user, password, names, thresholds, [&read] { ++read; });
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is kept
            // here and thrown again on the calling thread after the join.
            failure = std::current_exception();
        }
        finished = true;
    });
    UserInterface &ui = context.Ui();
    std::size_t stepped = 0;
    for (;;) {
        // Read before the counter, and the order matters: finished is set after the last count, so
        // once it is seen as true the loop below catches up with all the steps. The other way
        // round, the last ones could be lost.
        const bool done = finished;
        // Several databases may have been read since the last round; with stepped at 2 and read at
        // 5, three steps follow.
        for (const std::size_t now = read; stepped < now; ++stepped)
            ui.StepProgress(1);
        if (done)
            break;
        ui.RepaintWhileWaiting();
        std::this_thread::sleep_for(kRepaintInterval);
    }
    // Results and failure are plain variables written by the other thread; after the join they can
    // be read without a lock.
    reader.join();
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

// The lines of one database's look: its verdict and its reasons.
void reportHealth(MaintenanceContext &context, const DatabaseHealth &health)
{
    context.Messages().Add("Zustand von " + health.database + ": " + HealthLevelText(health.level));
    for (const std::string &reason : health.reasons)
        context.Messages().Add("  " + reason);
}

} // namespace

DatabaseHealth ReadDatabaseHealth(const std::string &user, const std::string &password,
                                  const std::string &database, const HealthThresholds &thresholds)
{
    return readAndJudge(user, password, database, thresholds,
                        LocalServerStreams().FilesFor(database));
}

// The results stand in the order of the databases, whichever is read first. The callback runs on
// the reading threads, possibly on several at once, so it must be able to bear that; the one
// passed above increments an atomic counter.
std::vector<DatabaseHealth> ReadDatabasesHealth(const std::string &user,
                                                const std::string &password,
                                                const std::vector<std::string> &databases,
                                                const HealthThresholds &thresholds,
                                                const std::function<void()> &read)
{
    // Sized in advance so that the readers write to different elements and need no lock; a
    // push_back from several threads would.
    std::vector<DatabaseHealth> results(databases.size());
    SharedFirebirdLibrary(); // loaded once, before the readers share it
    LocalServerStreams serverStreams;
    serverStreams.ReadFor(databases);
    std::vector<std::vector<ServerStreamFile>> serverStreamFiles;
    for (const std::string &database : databases)
        serverStreamFiles.push_back(serverStreams.FilesFor(database));
    std::atomic<std::size_t> next {0};
    const auto readSome = [&] {
        // The atomic increment hands an index to one reader alone, and a reader takes the next as
        // soon as it is free, so a slow database does not hold up the others. This also makes it
        // right to move that index's files out below.
        for (std::size_t index = next++; index < databases.size(); index = next++) {
            results[index] = readAndJudge(user, password, databases[index], thresholds,
                                          std::move(serverStreamFiles[index]));
            if (read)
                read();
        }
    };
    std::vector<std::thread> readers;
    const std::size_t count = std::min(kParallelReadings, databases.size());
    // Starts at 1 because the calling thread reads as well: 3 databases take 2 extra threads, 20
    // take 7. With no database none is started, and readSome returns at once.
    for (std::size_t i = 1; i < count; ++i)
        readers.emplace_back(readSome);
    readSome();
    for (std::thread &reader : readers)
        reader.join();
    return results;
}

std::vector<std::string> HealthLoginRefusal(const std::string &user, const std::string &password,
                                            const std::vector<std::string> &databases)
{
    // The login is checked just when at least one name is changed by ThroughLocalServer, that is,
    // when its route leads through the local server. An empty result means that nothing stands
    // against reading.
    if (std::none_of(databases.begin(), databases.end(),
                     [](const std::string &name) { return ThroughLocalServer(name) != name; }))
        return {};
    return LocalServerLoginRefusal(user, password);
}

// Gives back an empty list when no database was named, a stop was requested or the login was
// refused; the messages then tell which.
std::vector<DatabaseHealth> CheckHealthOfSelection(MaintenanceContext &context,
                                                   DatabaseSelection &selection,
                                                   const HealthThresholds &thresholds)
{
    context.Messages().Clear();
    // Lets waiting window events through before the stop request is looked at below.
    context.Ui().ProcessPendingMessages();
    const std::vector<std::string> names = selectedDatabases(context, selection);
    if (names.empty())
        return {};
    if (context.StopRequested()) {
        context.Messages().Add(kStopped);
        return {};
    }
    MaintenanceState &state = context.State();
    // Asked once before the parallel reading, so that a refused login is reported once and not by
    // each reader.
    if (const std::vector<std::string> refusal
        = HealthLoginRefusal(state.adminUser, state.adminPassword, names);
        !refusal.empty()) {
        for (const std::string &line : refusal)
            context.Messages().Add(line);
        state.loginRefused = true;
        return {};
    }

    const bool single = selection.IsSingleDatabaseMode();
    UserInterface &ui = context.Ui();
    ui.ShowProgress(kProgressMessage, static_cast<int>(names.size()), 0);
    // A single database's progress follows its last look, and a look that read it is the next's.
    const MaintenanceContext::RunDurations &durations = context.Durations();
    // Both duration functions may be unset, and a database without an earlier look has no duration
    // to offer.
    if (single && durations.last)
        if (const std::optional<std::int64_t> last = durations.last(names.front()))
            ui.ExpectProgressDuration(*last);
    const auto started = std::chrono::steady_clock::now();
    std::vector<DatabaseHealth> results = readWhileRepainting(context, names, thresholds);
    // A failed look is not recorded, as its time says nothing about how long a reading takes.
    // front() is valid because the names are not empty here and there is one result for each.
    if (single && results.front().level != HealthLevel::eError && durations.record)
        durations.record(names.front(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - started)
                                            .count());
    ui.CloseProgress();

    int succeeded = 0;
    int withWarning = 0;
    int failed = 0;
    bool routeSaid = false;
    for (const DatabaseHealth &health : results) {
        // The route is told once, ahead of the first database that was read through the local
        // server.
        if (!health.served.empty() && !routeSaid) {
            routeSaid = true;
            context.Messages().Add(ServerRouteLine(health.served));
        }
        reportHealth(context, health);
        if (health.level == HealthLevel::eError)
            ++failed;
        else
            ++succeeded;
        // A warning counts as succeeded too: one OK, one critical and one failed database give 2
        // succeeded, 1 with warning and 1 failed.
        if (health.level == HealthLevel::eWarning || health.level == HealthLevel::eCritical)
            ++withWarning;
        if (!single)
            context.Messages().Add(kSeparator);
    }
    // The summary belongs to a list that ran without a stop request; a single database has its
    // verdict above.
    if (!single && !context.StopRequested())
        context.Messages().Add(ListSummary(succeeded, withWarning, failed));
    return results;
}
