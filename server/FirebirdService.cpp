#include "server/FirebirdService.h"

#include "platform/TextRules.h"
#include "server/ParameterBlock.h"
#include "server/ServerPrefix.h"

#include <vector>

namespace {

// Large enough for any line a backup or restore writes.
const unsigned short kAnswerSize = 32000;

int readLength(const char *bytes)
{
    return static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8);
}

} // namespace

FirebirdService::FirebirdService(FirebirdLibrary &library) : m_library(library) { }

FirebirdService::~FirebirdService()
{
    try {
        Detach();
    } catch (const FirebirdError &) {
        // The attachment is released either way; there is nobody left to tell.
    }
}

void FirebirdService::Attach(const std::string &server, const std::string &user,
                             const std::string &password)
{
    m_library.RequireLoaded();
    if (m_service)
        throw FirebirdError("Der Dienst ist bereits verbunden");
    const std::string name = ServiceManagerName(server);
    ParameterBlock parameters;
    // Every text of this block and of the requests started on the attachment, the file names
    // included, is UTF-8 (see FirebirdConnection::Open).
    parameters.Tag(isc_spb_version)
        .Tag(isc_spb_current_version)
        .ShortText(isc_spb_utf8_filename, "")
        .ShortText(isc_spb_user_name, platform::AsUtf8(user))
        .ShortText(isc_spb_password, platform::AsUtf8(password));
    if (name.size() > 65535)
        throw FirebirdError("Der Servername ist zu lang");
    ISC_STATUS_ARRAY status {};
    m_library.serviceAttach(status, static_cast<unsigned short>(name.size()), name.data(),
                            &m_service, parameters.Size(), parameters.Data());
    if (status[0] == 1 && status[1] != 0)
        m_service = 0;
    m_library.Check(status);
}

void FirebirdService::Detach()
{
    if (!m_service)
        return;
    ISC_STATUS_ARRAY status {};
    m_library.serviceDetach(status, &m_service);
    m_service = 0;
    m_library.Check(status);
}

void FirebirdService::StartBackup(const std::string &database, const std::string &backupFile)
{
    ParameterBlock request;
    request.Tag(isc_action_svc_backup)
        .LongText(isc_spb_dbname, database)
        .LongText(isc_spb_bkp_file, backupFile)
        .Tag(isc_spb_verbose);
    start(request);
}

void FirebirdService::StartRestore(const std::string &backupFile, const std::string &database)
{
    ParameterBlock request;
    request.Tag(isc_action_svc_restore)
        .LongText(isc_spb_bkp_file, backupFile)
        .LongText(isc_spb_dbname, database)
        .Tag(isc_spb_verbose)
        .Number(isc_spb_options, isc_spb_res_replace | isc_spb_res_create);
    start(request);
}

void FirebirdService::start(const ParameterBlock &request)
{
    requireAttached();
    ISC_STATUS_ARRAY status {};
    m_library.serviceStart(status, &m_service, nullptr, request.Size(), request.Data());
    m_library.Check(status);
}

std::optional<std::string> FirebirdService::NextLine()
{
    requireAttached();
    const char items[] = {isc_info_svc_line};
    std::vector<char> answer(kAnswerSize, 0);
    ISC_STATUS_ARRAY status {};
    m_library.serviceQuery(status, &m_service, nullptr, 0, nullptr, sizeof items, items,
                           kAnswerSize, answer.data());
    m_library.Check(status);
    if (answer[0] != isc_info_svc_line)
        throw FirebirdError("Unerwartete Antwort des Dienstes");
    const int length = readLength(answer.data() + 1);
    if (length == 0)
        return std::nullopt;
    if (length > kAnswerSize - 3)
        throw FirebirdError("Unerwartete Antwort des Dienstes");
    return std::string(answer.data() + 3, static_cast<size_t>(length));
}

void FirebirdService::requireAttached() const
{
    if (!m_service)
        throw FirebirdError("Der Dienst ist nicht verbunden");
}
