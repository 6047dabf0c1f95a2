#pragma once

#include "server/FirebirdError.h"

#include <ibase.h>

#include <string>
#include <vector>

// The Firebird client library's C API, loaded at run time: the program starts, and every gfix/gbak
// action works, on a machine without a client library; only the steps that talk to the server
// directly then fail, with a message that says why.
class FirebirdLibrary
{
public:
    // The names tried in order: the versioned library first, then the development link.
    static std::vector<std::string> DefaultNames();

    explicit FirebirdLibrary(const std::vector<std::string> &names = DefaultNames());
    ~FirebirdLibrary();
    FirebirdLibrary(const FirebirdLibrary &) = delete;
    FirebirdLibrary &operator=(const FirebirdLibrary &) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    // German text naming the libraries that were tried; empty when the library is loaded.
    const std::string &LoadError() const { return m_loadError; }
    // Throws FirebirdError with LoadError() when the library is not loaded.
    void RequireLoaded() const;

    // The error texts of a status vector, one line per message, as the server words them.
    std::string MessageText(const ISC_STATUS *status) const;
    // Throws FirebirdError with MessageText() and the first error code when the status vector holds
    // an error.
    void Check(const ISC_STATUS *status) const;

    decltype(&isc_attach_database) attachDatabase = nullptr;
    decltype(&isc_detach_database) detachDatabase = nullptr;
    decltype(&isc_database_info) databaseInfo = nullptr;
    decltype(&isc_drop_database) dropDatabase = nullptr;
    decltype(&isc_start_multiple) startMultiple = nullptr;
    decltype(&isc_commit_transaction) commitTransaction = nullptr;
    decltype(&isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe) describe = nullptr;
    decltype(&isc_dsql_execute) execute = nullptr;
    decltype(&isc_dsql_fetch) fetch = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&isc_service_attach) serviceAttach = nullptr;
    decltype(&isc_service_detach) serviceDetach = nullptr;
    decltype(&isc_service_start) serviceStart = nullptr;
    decltype(&isc_service_query) serviceQuery = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
    decltype(&fb_shutdown) shutdown = nullptr; // missing in older client libraries

private:
    bool resolveFunctions(std::string &missing);

    void *m_handle = nullptr;
    std::string m_loadError;
};

// The library the program uses, loaded on first use and kept for the life of the process.
FirebirdLibrary &SharedFirebirdLibrary();

// Shuts the shared library down (fb_shutdown) when this process loaded it, and does nothing
// otherwise. Every attachment ends and the embedded engine stops its threads here, while the
// process is whole: left to exit(), the engine is torn down under its own running threads and
// now and then kills the process after its work was done. The library takes no new work
// afterwards, so both programs call this once, at the end of main, after their last use of it.
// False when the library reported a failure while shutting down.
bool ShutdownFirebirdLibrary();

// True when the embedded engine runs in this process: a database was opened by its path rather
// than through a server. Its shutdown (ShutdownFirebirdLibrary) must then run before the process
// ends, since it shares files and locks with the machine's other engines.
bool FirebirdEngineInThisProcess();

// Replaces the shared library by one loaded from the given names, so that suites can show what
// happens where no client library is installed. An empty list returns to the default names.
void UseFirebirdLibraryForTesting(const std::vector<std::string> &names);
