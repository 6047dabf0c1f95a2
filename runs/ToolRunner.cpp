#include "runs/ToolRunner.h"

#include "platform/CommandLine.h"
#include "platform/FileTrust.h"
#include "platform/Process.h"
#include "platform/ReplacementFile.h"
#include "platform/TemporaryFolder.h"
#include "platform/TextRules.h"

namespace {

// gfix and gbak read the password from here when their command line carries none.
constexpr const char *kPasswordVariable = "ISC_PASSWORD";

void removeTrailingBlankLines(std::vector<std::string> &lines)
{
    while (!lines.empty() && platform::Trimmed(lines.back()).empty())
        lines.pop_back();
}

std::string programOf(const std::string &commandLine)
{
    const std::vector<std::string> words = platform::SplitCommandLine(commandLine);
    return words.empty() ? std::string() : words.front();
}

// An output file in the user's private temporary folder (where it lies unless configured) finds
// that folder ready; false when it cannot be made so.
bool preparePrivateFolder(const std::string &outputFile)
{
    const std::string privateFolder = platform::PrivateTemporaryFolderName();
    if (outputFile.compare(0, privateFolder.size(), privateFolder) != 0)
        return true;
    std::string folder;
    std::string error;
    return platform::MakePrivateTemporaryFolder(folder, error);
}

} // namespace

ToolRunner::ToolRunner(const std::string &outputFile, const std::string &password,
                       UserInterface &ui, std::function<bool()> cancelRequested)
    : m_outputFile(outputFile),
      m_password(password),
      m_ui(ui),
      m_cancelRequested(std::move(cancelRequested))
{
}

std::optional<int> ToolRunner::Run(const std::string &commandLine,
                                   std::vector<std::string> &outputLines) const
{
    try {
        return runOrThrow(commandLine, outputLines);
    } catch (...) {
        outputLines.assign(1, kOutputFileFailed);
    }
    return std::nullopt;
}

std::optional<int> ToolRunner::runOrThrow(const std::string &commandLine,
                                          std::vector<std::string> &outputLines) const
{
    outputLines.clear();
    // The password never stands in the child's argv, where every local user could read it.
    const auto [visibleCommandLine, hadPassword] = CutPasswordSwitch(commandLine, m_password);
    // Run as root, a tool that another user could have replaced would run with root's rights.
    const std::string distrust = platform::ProgramDistrustForRoot(programOf(visibleCommandLine));
    if (!distrust.empty()) {
        outputLines.assign(1, RefusalLine(distrust));
        return std::nullopt;
    }
    platform::ReplacementFile outputCopy;
    std::string error;
    if (!preparePrivateFolder(m_outputFile) || !outputCopy.Open(m_outputFile, error)) {
        outputLines.assign(1, kOutputFileFailed);
        return std::nullopt;
    }

    std::string output;
    platform::ProcessRequest request;
    request.commandLine = visibleCommandLine;
    // The tools read the password in UTF-8, as the client library takes it; one that is not UTF-8
    // was written by the Windows program, in code page 1252.
    if (hadPassword)
        request.environment.emplace_back(kPasswordVariable, platform::AsUtf8(m_password));
    request.output = [&](std::string_view piece) {
        output.append(piece);
        outputCopy.Write(piece);
    };
    request.afterStart = [this] { m_ui.ProcessPendingMessages(); };
    request.whileWaiting = [this] { m_ui.RepaintWhileWaiting(); };
    request.stopRequested = m_cancelRequested;
    request.awaitOwnEndAfterStop = m_awaitOwnEnd;

    const platform::ProcessOutcome outcome = platform::RunProcess(request);
    const bool copied = outputCopy.Commit(error);
    using Kind = platform::ProcessOutcome::Kind;
    if (outcome.kind == Kind::NotStarted) {
        outputLines.assign(1, kCallFailed);
        return std::nullopt;
    }
    outputLines = OutputLines(output);
    // The answer must not be taken for complete when its copy is not, nor when the tool was
    // stopped, killed, its end is unknown, or it failed silently.
    bool complete = true;
    if (!copied) {
        outputLines.push_back(NotWrittenLine(error));
        complete = false;
    }
    if (outcome.stopped) {
        outputLines.push_back(kStoppedLine);
        return std::nullopt;
    }
    if (outcome.kind == Kind::Signalled) {
        outputLines.push_back(SignalLine(outcome.code));
        return std::nullopt;
    }
    if (outcome.kind == Kind::Lost) {
        outputLines.push_back(kEndUnknown);
        return std::nullopt;
    }
    if (outcome.code != 0 && outputLines.empty())
        outputLines.push_back(ExitCodeLine(outcome.code));
    return complete ? std::optional<int>(outcome.code) : std::nullopt;
}

std::pair<std::string, bool> ToolRunner::CutPasswordSwitch(const std::string &commandLine,
                                                           const std::string &password)
{
    for (const char *name : {" -Password ", " -password "}) {
        const std::string passwordSwitch = name + password;
        size_t position = commandLine.find(passwordSwitch);
        while (position != std::string::npos) {
            const size_t end = position + passwordSwitch.size();
            if (end == commandLine.size() || commandLine[end] == ' ')
                return {commandLine.substr(0, position) + commandLine.substr(end), true};
            position = commandLine.find(passwordSwitch, position + 1);
        }
    }
    return {commandLine, false};
}

std::vector<std::string> ToolRunner::OutputLines(const std::string &bytes)
{
    std::vector<std::string> lines = platform::SplitLines(bytes);
    removeTrailingBlankLines(lines);
    return lines;
}

namespace {

constexpr const char *kExitCodeStart = "Das Programm wurde mit dem Code ";
constexpr const char *kSignalStart = "Das Programm wurde durch das Signal ";
constexpr const char *kNotWrittenStart
    = "Die Ausgabe des Programms konnte nicht vollständig in die Ausgabedatei geschrieben werden: ";
constexpr const char *kRefusalStart
    = "Als root wird kein Programm gestartet, das andere ändern können: ";

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

bool ToolRunner::IsRunnerLine(const std::string &line)
{
    return line == kNotStartedAfterCancel || line == kCallFailed || line == kOutputFileFailed
           || line == kEndUnknown || line == kStoppedLine || startsWith(line, kExitCodeStart)
           || startsWith(line, kSignalStart) || startsWith(line, kNotWrittenStart)
           || startsWith(line, kRefusalStart);
}

std::string ToolRunner::NotWrittenLine(const std::string &reason)
{
    return kNotWrittenStart + reason;
}

std::string ToolRunner::RefusalLine(const std::string &reason)
{
    return kRefusalStart + reason;
}

std::string ToolRunner::ExitCodeLine(int code)
{
    return kExitCodeStart + std::to_string(code) + " beendet";
}

std::string ToolRunner::SignalLine(int signal)
{
    return kSignalStart + std::to_string(signal) + " abgebrochen";
}
