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
    static LogFacility &Instance();

    LogFacility();
    ~LogFacility();
    LogFacility(const LogFacility &) = delete;
    LogFacility &operator=(const LogFacility &) = delete;

    // Master switch; while it is off nothing reaches any output.
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    void SetViewerActive(bool active);
    bool ViewerActive() const { return m_viewerActive; }
    void SetLogFileActive(bool active);
    bool LogFileActive() const { return m_logFileActive; }
    // The log file: a folder (ending in a separator) and a file name.
    void SetLogFile(const std::string &folder, const std::string &fileName);
    std::string LogFilePath() const { return m_logFolder + m_logFileName; }
    // Connects to the dispatcher on 127.0.0.1; a dispatcher that does not answer leaves the output
    // unconnected, which the description says.
    void ConnectToDispatcher(int port = DispatcherPort);
    bool ConnectedToDispatcher() const;

    // The current outputs as one line of text.
    std::string DescribeOutputs() const;

    // Logs one message with a text value to every active output.
    void LogMessage(const std::string &message, const std::string &value);

    // Back to the state at program start: everything off, no log file, no connection.
    void Reset();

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
