#include "server/FirebirdLibrary.h"

#include "platform/ProcessEnd.h"

#include <dlfcn.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::string joinNames(const std::vector<std::string> &names)
{
    std::string joined;
    for (const auto &name : names) {
        if (!joined.empty())
            joined += ", ";
        joined += name;
    }
    return joined;
}

template<typename Function>
bool resolve(void *handle, const char *symbol, Function &target, std::string &missing)
{
    target = reinterpret_cast<Function>(::dlsym(handle, symbol));
    if (!target && missing.empty())
        missing = symbol;
    return target != nullptr;
}

// How long the engine may take to stop. With a limit it stops on a thread of its own, which it
// needs: without one it stops on the calling thread and can wait there for itself forever.
constexpr unsigned kShutdownTimeoutMilliseconds = 10000;
// Programs pass a positive reason; the negative ones belong to the library itself.
constexpr int kShutdownReasonProgramEnds = 1;

std::unique_ptr<FirebirdLibrary> &SharedInstance()
{
    static std::unique_ptr<FirebirdLibrary> instance;
    return instance;
}

} // namespace

std::vector<std::string> FirebirdLibrary::DefaultNames()
{
    return {"libfbclient.so.2", "libfbclient.so"};
}

FirebirdLibrary::FirebirdLibrary(const std::vector<std::string> &names)
{
    std::string reason;
    for (const auto &name : names) {
        // RTLD_NODELETE: the client starts threads of its own that must never lose their code.
        m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (m_handle)
            break;
        if (const char *error = ::dlerror())
            reason = error;
    }
    if (!m_handle) {
        m_loadError = "Die Firebird-Client-Bibliothek (" + joinNames(names)
                      + ") konnte nicht geladen werden";
        if (!reason.empty())
            m_loadError += ": " + reason;
        return;
    }
    std::string missing;
    if (!resolveFunctions(missing)) {
        m_loadError = "Die Firebird-Client-Bibliothek konnte nicht geladen werden: die Funktion "
                      + missing + " fehlt";
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

FirebirdLibrary::~FirebirdLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

bool FirebirdLibrary::resolveFunctions(std::string &missing)
{
    resolve(m_handle, "isc_attach_database", attachDatabase, missing);
    resolve(m_handle, "isc_detach_database", detachDatabase, missing);
    resolve(m_handle, "isc_database_info", databaseInfo, missing);
    resolve(m_handle, "isc_drop_database", dropDatabase, missing);
    resolve(m_handle, "isc_start_multiple", startMultiple, missing);
    resolve(m_handle, "isc_commit_transaction", commitTransaction, missing);
    resolve(m_handle, "isc_rollback_transaction", rollbackTransaction, missing);
    resolve(m_handle, "isc_dsql_execute_immediate", executeImmediate, missing);
    resolve(m_handle, "isc_dsql_allocate_statement", allocateStatement, missing);
    resolve(m_handle, "isc_dsql_prepare", prepare, missing);
    resolve(m_handle, "isc_dsql_describe", describe, missing);
    resolve(m_handle, "isc_dsql_execute", execute, missing);
    resolve(m_handle, "isc_dsql_fetch", fetch, missing);
    resolve(m_handle, "isc_dsql_free_statement", freeStatement, missing);
    resolve(m_handle, "isc_service_attach", serviceAttach, missing);
    resolve(m_handle, "isc_service_detach", serviceDetach, missing);
    resolve(m_handle, "isc_service_start", serviceStart, missing);
    resolve(m_handle, "isc_service_query", serviceQuery, missing);
    resolve(m_handle, "fb_interpret", interpret, missing);
    // Older client libraries have no shutdown call; they are used all the same.
    std::string optional;
    resolve(m_handle, "fb_shutdown", shutdown, optional);
    return missing.empty();
}

void FirebirdLibrary::RequireLoaded() const
{
    if (!IsLoaded())
        throw FirebirdError(m_loadError);
}

std::string FirebirdLibrary::MessageText(const ISC_STATUS *status) const
{
    std::string text;
    std::array<char, 1024> buffer {};
    const ISC_STATUS *cursor = status;
    while (interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) > 0) {
        if (!text.empty())
            text += '\n';
        text += buffer.data();
    }
    return text;
}

void FirebirdLibrary::Check(const ISC_STATUS *status) const
{
    if (status[0] != 1 || status[1] == 0)
        return;
    std::string text = MessageText(status);
    if (text.empty())
        text = "Firebird-Fehler " + std::to_string(status[1]);
    std::vector<long> codes;
    std::vector<int> systemErrors;
    // Pairs of kind and value up to the end or the warnings; a counted string takes two values.
    for (std::size_t at = 0; at + 1 < ISC_STATUS_LENGTH && status[at] != isc_arg_end
                             && status[at] != isc_arg_warning;) {
        const ISC_STATUS kind = status[at];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(status[at + 1]));
        else if (kind == isc_arg_unix)
            systemErrors.push_back(static_cast<int>(status[at + 1]));
        at += kind == isc_arg_cstring ? 3 : 2;
    }
    throw FirebirdError(text, status[1], std::move(codes), std::move(systemErrors));
}

FirebirdLibrary &SharedFirebirdLibrary()
{
    auto &instance = SharedInstance();
    if (!instance)
        instance = std::make_unique<FirebirdLibrary>();
    return *instance;
}

bool ShutdownFirebirdLibrary()
{
    const auto &instance = SharedInstance();
    if (!instance || !instance->IsLoaded() || !instance->shutdown)
        return true;
    return instance->shutdown(kShutdownTimeoutMilliseconds, kShutdownReasonProgramEnds) == 0;
}

bool FirebirdEngineInThisProcess()
{
    return platform::SharedLibraryLoaded("libEngine");
}

void UseFirebirdLibraryForTesting(const std::vector<std::string> &names)
{
    SharedInstance() = std::make_unique<FirebirdLibrary>(
        names.empty() ? FirebirdLibrary::DefaultNames() : names);
}
