#pragma once

#include "support/TempFolder.h"

#include <string>
#include <vector>

#include <sys/types.h>

// Runs the built `wartung` in a settings folder of its own, set up for this machine's Firebird.
class WartungRun
{
public:
    struct Result
    {
        int status = -1;
        std::string out;
        std::string err;
    };

    // Writes Setting.Ini (tools in /usr/bin/, the local server's SYSDBA password, isVersion7 as
    // given, the program INI file beside it) and wartungskonsole.ini into the folder.
    explicit WartungRun(bool isVersion7 = false);

    const TempFolder &Folder() const { return m_folder; }

    // Points Setting.Ini's tools folder (`Path`) at the given folder, which ends in a separator.
    void UseToolsFolder(const std::string &tools) const;
    // Makes the tools folder `name` (relative to the folder, ending in a separator) with the
    // system's gfix and gbak, except that `scriptedTool`, when given, is a stand-in script with the
    // text `script`; points Setting.Ini at it and gives its full path.
    std::string UseToolsWith(const std::string &name, const std::string &scriptedTool = {},
                             const std::string &script = {}) const;

    // Later calls use this settings folder (ending without a separator) instead of the fixture's.
    void UseSettingsFolder(const std::string &folder) { m_settingsFolder = folder; }

    // Runs `wartung --einstellungen <folder> <arguments>`; arguments are passed to the shell as
    // written, so quote them there. The text goes to standard input; environment is put before the
    // call (e.g. "PATH=/x:$PATH").
    Result Run(const std::string &arguments, const std::string &input = {},
               const std::string &environment = {}) const;
    // The same with standard input closed, as some schedulers start their jobs.
    Result RunWithoutInput(const std::string &arguments) const;

    // A call that runs on while the suite acts (sends it a signal): Start gives its process id,
    // Finish waits for its end. Several calls may run at once; each has its own files.
    struct Started
    {
        pid_t pid = -1;
        std::string out;
        std::string err;
    };
    Started Start(const std::string &arguments) const;
    Result Finish(const Started &started) const;

private:
    // The shell command that runs wartung with the arguments, its output into files of this call.
    std::string command(const std::string &arguments, const std::string &input,
                        const std::string &environment, std::string &out, std::string &err,
                        bool closedInput = false) const;
    Result run(const std::string &command, const std::string &err) const;

    TempFolder m_folder;
    TempFolder m_calls; // the input and error files of the calls
    std::string m_settingsFolder = m_folder.Folder();
};

// The cells of one tab-separated line, empty ones included.
std::vector<std::string> TabSeparatedCells(const std::string &line);
