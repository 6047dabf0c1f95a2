#pragma once

#include "cli/PrintingMessagesList.h"
#include "cli/TerminalUserInterface.h"
#include "cli/ToolSession_p.h"
#include "runs/MaintenanceContext.h"

#include <iosfwd>
#include <string>

// What one command needs around it: the settings' messages on standard error, the messages list on
// standard output, the terminal as user interface, and the main window's state read from the
// settings.
class ToolSession
{
public:
    ToolSession(std::ostream &out, std::ostream &err, bool progressIsTerminal, bool confirmed);
    ~ToolSession();
    ToolSession(const ToolSession &) = delete;
    ToolSession &operator=(const ToolSession &) = delete;

    MaintenanceContext &Context() { return m_context; }
    // The session runs tools: their output file is deleted when it ends.
    MaintenanceContext &ContextForRuns()
    {
        m_ranTools = true;
        return m_context;
    }

    // Reads section interbase as the main window does; false (after saying why) when the settings
    // cannot be opened. programIniFile, where given, receives the program INI file's path.
    bool ReadSettings(std::string *programIniFile = nullptr);

private:
    std::ostream &m_err;
    StreamSettingsMessages m_settingsMessages;
    PrintingMessagesList m_messages;
    TerminalUserInterface m_ui;
    MaintenanceContext m_context;
    bool m_ranTools = false;
};
