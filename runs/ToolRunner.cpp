#include "runs/ToolRunner.h"

#include "platform/CommandLine.h"
#include "platform/FileTrust.h"
#include "platform/Process.h"
#include "platform/TextRules.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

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

} // namespace

ToolRunner::ToolRunner(const std::string &outputFile, const std::string &password,
                       UserInterface &ui)
    : m_outputFile(outputFile), m_password(password), m_ui(ui)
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
    std::error_code ignored;
    std::filesystem::remove(m_outputFile, ignored);

    // The password never stands in the child's argv, where every local user could read it.
    const auto [visibleCommandLine, hadPassword] = CutPasswordSwitch(commandLine, m_password);
    // Run as root, a tool that another user could have replaced would run with root's rights.
    const std::string distrust = platform::ProgramDistrustForRoot(programOf(visibleCommandLine));
    if (!distrust.empty()) {
        outputLines.assign(1, RefusalLine(distrust));
        return std::nullopt;
    }
    platform::ProcessRequest request;
    request.commandLine = visibleCommandLine;
    request.outputFile = m_outputFile;
    // The tools read the password in UTF-8, as the client library takes it; one that is not UTF-8
    // was written by the Windows program, in code page 1252.
    if (hadPassword)
        request.environment.emplace_back(kPasswordVariable, platform::AsUtf8(m_password));
    request.afterStart = [this] { m_ui.ProcessPendingMessages(); };
    request.whileWaiting = [this] { m_ui.RepaintWhileWaiting(); };

    const platform::ProcessOutcome outcome = platform::RunProcess(request);
    using Kind = platform::ProcessOutcome::Kind;
    if (outcome.kind == Kind::OutputFileNotOpened) {
        outputLines.assign(1, kOutputFileFailed);
        return std::nullopt;
    }
    if (outcome.kind == Kind::NotStarted) {
        outputLines.assign(1, kCallFailed);
        return std::nullopt;
    }
    if (!ReadOutputLines(m_outputFile, outputLines)) {
        outputLines.assign(1, kOutputFileFailed);
        return std::nullopt;
    }
    // A tool that was killed, whose end is unknown, or that failed silently, must not look like
    // one that succeeded.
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
    return outcome.code;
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

bool ToolRunner::ReadOutputLines(const std::string &outputFile,
                                 std::vector<std::string> &outputLines)
{
    std::ifstream in(outputFile, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    outputLines = platform::SplitLines(bytes);
    removeTrailingBlankLines(outputLines);
    return true;
}

namespace {

constexpr const char *kExitCodeStart = "Das Programm wurde mit dem Code ";
constexpr const char *kSignalStart = "Das Programm wurde durch das Signal ";
constexpr const char *kRefusalStart
    = "Als root wird kein Programm gestartet, das andere ändern können: ";

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

bool ToolRunner::IsRunnerLine(const std::string &line)
{
    return line == kCallFailed || line == kOutputFileFailed || line == kEndUnknown
           || startsWith(line, kExitCodeStart) || startsWith(line, kSignalStart)
           || startsWith(line, kRefusalStart);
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
