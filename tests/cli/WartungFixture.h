#pragma once

#include "support/TempFolder.h"

#include <string>
#include <vector>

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

    // Runs `wartung --einstellungen <folder> <arguments>`; arguments are passed to the shell as
    // written, so quote them there. The text goes to standard input; environment is put before the
    // call (e.g. "PATH=/x:$PATH").
    Result Run(const std::string &arguments, const std::string &input = {},
               const std::string &environment = {}) const;

private:
    TempFolder m_folder;
};

// The cells of one tab-separated line, empty ones included.
std::vector<std::string> TabSeparatedCells(const std::string &line);
