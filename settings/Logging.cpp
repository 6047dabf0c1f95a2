#include "settings/Logging.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/sinks/tcp_sink.h>

#include <vector>

namespace {

const char *yesNo(bool value)
{
    return value ? "Ja" : "Nein";
}

} // namespace

// The spdlog sinks behind the outputs, made when first needed and kept while their settings stay.
struct LogFacility::Sinks
{
    std::shared_ptr<spdlog::sinks::sink> viewer;
    std::shared_ptr<spdlog::sinks::sink> file;
    std::string filePath;
    std::shared_ptr<spdlog::sinks::sink> dispatcher;
};

LogFacility &LogFacility::Instance()
{
    static LogFacility facility;
    return facility;
}

LogFacility::LogFacility() : m_sinks(std::make_unique<Sinks>()) { }

LogFacility::~LogFacility() = default;

void LogFacility::SetEnabled(bool enabled)
{
    m_enabled = enabled;
}

void LogFacility::SetViewerActive(bool active)
{
    m_viewerActive = active;
}

void LogFacility::SetLogFileActive(bool active)
{
    m_logFileActive = active;
}

void LogFacility::SetLogFile(const std::string &folder, const std::string &fileName)
{
    m_logFolder = folder;
    m_logFileName = fileName;
}

void LogFacility::ConnectToDispatcher(int port)
{
    m_dispatcherPort = port;
    m_sinks->dispatcher.reset();
    try {
        m_sinks->dispatcher = std::make_shared<spdlog::sinks::tcp_sink_mt>(
            spdlog::sinks::tcp_sink_config("127.0.0.1", port));
    } catch (const std::exception &) {
        // No dispatcher listening: the output stays unconnected and the description says so.
    }
}

bool LogFacility::ConnectedToDispatcher() const
{
    return m_sinks->dispatcher != nullptr;
}

std::string LogFacility::DescribeOutputs() const
{
    std::string text = std::string("Aktiv: ") + yesNo(m_enabled)
                       + "; LiveViewer: " + yesNo(m_viewerActive)
                       + "; LogFile: " + yesNo(m_logFileActive) + " (" + LogFilePath() + ")";
    if (m_dispatcherPort == 0)
        text += "; Verbindung: lokal";
    else
        text += "; Verbindung: TCP 127.0.0.1:" + std::to_string(m_dispatcherPort)
                + (ConnectedToDispatcher() ? "" : " (nicht erreichbar)");
    return text;
}

void LogFacility::LogMessage(const std::string &message, const std::string &value)
{
    if (!m_enabled)
        return;
    std::vector<spdlog::sink_ptr> sinks;
    if (m_viewerActive) {
        if (!m_sinks->viewer)
            m_sinks->viewer = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        sinks.push_back(m_sinks->viewer);
    }
    if (m_logFileActive && !m_logFileName.empty()) {
        if (!m_sinks->file || m_sinks->filePath != LogFilePath()) {
            m_sinks->file.reset();
            m_sinks->filePath = LogFilePath();
            try {
                m_sinks->file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(LogFilePath());
            } catch (const std::exception &) {
                // A log file that cannot be opened is not worth failing the program for.
            }
        }
        if (m_sinks->file)
            sinks.push_back(m_sinks->file);
    }
    if (m_sinks->dispatcher)
        sinks.push_back(m_sinks->dispatcher);
    if (sinks.empty())
        return;

    spdlog::logger logger("Wartungskonsole", sinks.begin(), sinks.end());
    logger.set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
    logger.set_error_handler([](const std::string &) {});
    logger.info("{} = {}", message, value);
    logger.flush();
}

void LogFacility::Reset()
{
    m_enabled = false;
    m_viewerActive = false;
    m_logFileActive = false;
    m_logFolder.clear();
    m_logFileName.clear();
    m_dispatcherPort = 0;
    m_sinks = std::make_unique<Sinks>();
}
