#include "cli/WartungTool.h"

#include "cli/WartungCommand.h"
#include "platform/TextRules.h"
#include "settings/IniText.h"

#include <iostream>
#include <iterator>

namespace {

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// A list file as administrators write them: a UTF-8 byte-order mark in front is skipped, and a
// line whose first character other than a blank is "#" is a comment, neither run nor counted.
std::string listWithoutComments(std::string bytes)
{
    TakeByteOrderMark(bytes);
    auto lines = platform::SplitFileLines(bytes);
    std::erase_if(lines, [](const platform::FileLine &line) {
        const std::string_view text = platform::TrimmedView(line.text);
        return !text.empty() && text.front() == '#';
    });
    return platform::JoinFileLines(lines);
}

} // namespace

WartungTool::WartungTool(std::istream &in, std::ostream &out, std::ostream &err,
                         bool progressIsTerminal)
    : m_in(in), m_out(out), m_err(err), m_progressIsTerminal(progressIsTerminal)
{
}

int WartungTool::Run(const CommandLine &commandLine)
{
    const int status = runCommand(commandLine);
    // What the run printed must have reached its reader: a run whose output could not be written
    // failed, whatever its work did.
    m_out.flush();
    if (m_out.good() || status == kFailures || status == kUsageOrSettings)
        return status;
    m_err << "wartung: Die Ausgabe konnte nicht vollständig geschrieben werden\n";
    return kFailures;
}

// Every command is an entry of the one list, without a default: a command the list does not hold
// is a usage error, never another command's run.
int WartungTool::runCommand(const CommandLine &commandLine)
{
    if (const WartungCommand *command = FindWartungCommand(commandLine.command))
        return command->run(*this, commandLine);
    m_err << "wartung: Unbekannter Befehl\n\n" << UsageText();
    return kUsageOrSettings;
}

bool WartungTool::ReadDatabaseList(const CommandLine &commandLine, std::string &listText)
{
    if (!commandLine.listFile) {
        listText = joinLines(commandLine.databases);
        return true;
    }
    std::string bytes;
    std::string error;
    if (*commandLine.listFile == "-") {
        bytes.assign(std::istreambuf_iterator<char>(m_in), std::istreambuf_iterator<char>());
    } else if (!ReadWholeFile(*commandLine.listFile, bytes, error)) {
        m_err << "wartung: Die Datenbankliste " << *commandLine.listFile
              << " kann nicht gelesen werden: " << error << '\n';
        return false;
    }
    listText = listWithoutComments(bytes);
    return true;
}

int WartungTool::WriteMetrics(const std::optional<std::string> &file, const PrometheusText &metrics,
                              int status)
{
    std::string error;
    if (!file || WriteMetricsFile(*file, metrics, error))
        return status;
    // The metrics never fail the command's own work: a warning, and status 1 only for a call that
    // otherwise succeeded.
    m_err << "wartung: Warnung: Die Metrikdatei " << *file
          << " konnte nicht geschrieben werden: " << error << '\n';
    return status == kSuccess ? kFailures : status;
}
