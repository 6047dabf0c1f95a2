#pragma once

#include <memory>
#include <string>

// The program's logging facility, configured from section [CodeSite] of the shared settings file.
// It has a master switch and three outputs that are switched on and off one by one: the live viewer
// (the standard error stream), a log file, and a TCP connection to a log dispatcher on this
// machine. Only the settings store logs through it, one message per run; nothing secret is ever
// passed to it.
class LogFacility
{
public:
    static constexpr int DispatcherPort = 3434;

    // The one facility of the process.
    static LogFacility &instance();

    LogFacility();
    ~LogFacility();
    LogFacility(const LogFacility &) = delete;
    LogFacility &operator=(const LogFacility &) = delete;

    // Master switch; while it is off nothing reaches any output.
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    void setViewerActive(bool active);
    bool viewerActive() const { return m_viewerActive; }
    void setLogFileActive(bool active);
    bool logFileActive() const { return m_logFileActive; }
    // The log file: a folder (ending in a separator) and a file name.
    void setLogFile(const std::string &folder, const std::string &fileName);
    std::string logFilePath() const { return m_logFolder + m_logFileName; }
    // Connects to the dispatcher on 127.0.0.1; a dispatcher that does not answer leaves the output
    // unconnected, which the description says.
    void connectToDispatcher(int port = DispatcherPort);
    bool connectedToDispatcher() const;

    // The current outputs as one line of text.
    std::string describeOutputs() const;

    // Logs one message with a text value to every active output.
    void logMessage(const std::string &message, const std::string &value);

    // Back to the state at program start: everything off, no log file, no connection.
    void reset();

private:
    struct Sinks;

    bool m_enabled = false;
    bool m_viewerActive = false;
    bool m_logFileActive = false;
    std::string m_logFolder;
    std::string m_logFileName;
    int m_dispatcherPort = 0;
    std::unique_ptr<Sinks> m_sinks;
};
