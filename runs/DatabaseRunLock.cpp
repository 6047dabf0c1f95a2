#include "runs/DatabaseRunLock.h"

#include "platform/ComputerName.h"
#include "platform/ProcessId.h"
#include "platform/RunLockFile.h"
#include "platform/TextRules.h"
#include "runs/MaintenanceContext.h"
#include "server/ServerPrefix.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);

// The locks this process holds, by file: a run that asks again for one it holds shares it.
std::mutex g_heldMutex;
std::map<std::string, std::weak_ptr<DatabaseRunLock>> g_held;
constexpr std::size_t kReadablePartLength = 40;

bool isThisMachine(const std::string &host)
{
    const std::string lower = platform::AsciiLowerText(host);
    return lower.empty() || lower == "localhost" || lower == "127.0.0.1" || lower == "::1"
           || lower == platform::AsciiLowerText(platform::LocalComputerName());
}

std::string canonicalPath(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (!error)
        return canonical.string();
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string hashOf(const std::string &text)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a, 64 bits
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The file name of the key, in letters, digits, ".", "_" and "-" only.
std::string readablePart(const std::string &key)
{
    const std::size_t separator = key.find_last_of("/\\:");
    std::string part = separator == std::string::npos ? key : key.substr(separator + 1);
    for (char &c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                           || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return part.substr(0, kReadablePartLength);
}

std::string joinedArguments(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += argument.find_first_of(" \t") == std::string::npos ? argument
                                                                   : "\"" + argument + "\"";
    }
    return line;
}

std::string programOf(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return {};
    return std::filesystem::path(arguments.front()).filename().string();
}

std::string describe(const std::string &processId, const std::string &host,
                     const std::string &commandLine)
{
    std::string text = "Prozess " + processId;
    if (!host.empty())
        text += " auf " + host;
    if (!commandLine.empty())
        text += ": " + commandLine;
    return text;
}

// Who holds the lock file: what it says about itself when the process it names holds the lock,
// else what the system says about the holder.
std::string holderOf(const std::string &path)
{
    std::string bytes;
    platform::ReadRunFile(path, bytes);
    auto fields = RunFileFields(bytes);
    const long holder = platform::RunLockHolder(path);
    const std::string written = fields["prozess"];
    if (!written.empty() && (holder == 0 || std::to_string(holder) == written))
        return describe(written, fields["rechner"], fields["befehl"]);
    if (holder > 0)
        return describe(std::to_string(holder), platform::LocalComputerName(),
                        joinedArguments(platform::ProcessArguments(holder)));
    return "Prozess unbekannt";
}

std::string identityText(const std::string &key)
{
    const std::vector<std::string> arguments
        = platform::ProcessArguments(platform::CurrentProcessId());
    return "prozess=" + std::to_string(platform::CurrentProcessId()) + "\n"
           + "rechner=" + RunFileValue(platform::LocalComputerName()) + "\n"
           + "programm=" + RunFileValue(programOf(arguments)) + "\n"
           + "befehl=" + RunFileValue(joinedArguments(arguments)) + "\n"
           + "schluessel=" + RunFileValue(key) + "\n";
}

std::string secondsText(int seconds)
{
    return std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden");
}

std::string capitalized(std::string text)
{
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    return text;
}

} // namespace

std::map<std::string, std::string> RunFileFields(const std::string &bytes)
{
    std::map<std::string, std::string> fields;
    for (const std::string &line : platform::SplitLines(bytes)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

std::string RunFileValue(std::string text)
{
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string RunKeyOf(const std::string &database)
{
    const std::string prefix = ServerPrefixOf(database);
    const std::string path = database.substr(prefix.size());
    if (!prefix.empty() && !(isThisMachine(ServerHostOf(prefix)) && path.rfind('/', 0) == 0))
        return platform::AsciiLowerText(prefix) + path;
    return canonicalPath(path);
}

std::string RunFilePath(const std::string &folder, const std::string &key,
                        const std::string &suffix)
{
    const std::string base = folder.empty() ? platform::MachineRunFolder() : folder;
    return base + "wartungskonsole-" + hashOf(key) + "-" + readablePart(key) + suffix;
}

std::string ThisRunDescription()
{
    return describe(std::to_string(platform::CurrentProcessId()), platform::LocalComputerName(),
                    joinedArguments(platform::ProcessArguments(platform::CurrentProcessId())));
}

DatabaseRunLock::DatabaseRunLock(std::unique_ptr<platform::RunLockFile> file,
                                 std::string recordPath)
    : m_file(std::move(file)), m_recordPath(std::move(recordPath))
{
}

DatabaseRunLock::~DatabaseRunLock()
{
    if (m_recordWritten)
        platform::RemoveRunFile(m_recordPath);
}

bool DatabaseRunLock::WriteRecord(const std::string &bytes)
{
    const bool written = platform::WriteRunFile(m_recordPath, bytes);
    m_recordWritten = m_recordWritten || written;
    if (written)
        m_record = bytes;
    return written;
}

DatabaseRunLock::Result DatabaseRunLock::TryTake(const std::string &folder,
                                                 const std::string &database,
                                                 std::shared_ptr<DatabaseRunLock> &lock,
                                                 std::string &text)
{
    lock.reset();
    const std::string base = folder.empty() ? platform::MachineRunFolder() : folder;
    if (std::string distrust = platform::RunFolderDistrust(base); !distrust.empty()) {
        text = std::move(distrust);
        return Result::eFailed;
    }
    const std::string key = RunKeyOf(database);
    const std::string path = RunFilePath(base, key, kRunLockSuffix);
    // A second lock of this process on the file would wait for the first one forever.
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    if (const auto held = g_held.find(path); held != g_held.end())
        if ((lock = held->second.lock()))
            return Result::eTaken;
    std::unique_ptr<platform::RunLockFile> file;
    switch (platform::RunLockFile::TryTake(path, file, text)) {
    case platform::RunLockFile::Result::eTaken:
        // A file of another user keeps what its killed run wrote; waiting runs then ask the
        // system's table of locks.
        file->Write(identityText(key));
        // The record must outlive a reboot, which empties the run folder.
        lock.reset(new DatabaseRunLock(
            std::move(file), RunFilePath(folder.empty() ? platform::MachineRecordFolder() : folder,
                                         key, kRunRecordSuffix)));
        g_held[path] = lock;
        return Result::eTaken;
    case platform::RunLockFile::Result::eBusy:
        text = holderOf(path);
        return Result::eBusy;
    case platform::RunLockFile::Result::eFailed:
        break;
    }
    return Result::eFailed;
}

bool TakeRunLock(MaintenanceContext &context, const std::string &name, const std::string &subject)
{
    MaintenanceState &state = context.State();
    MessagesList &messages = context.Messages();
    std::shared_ptr<DatabaseRunLock> lock;
    std::string text;
    const auto attempt
        = [&] { return DatabaseRunLock::TryTake(state.runFolder, name, lock, text); };
    DatabaseRunLock::Result result = attempt();
    if (result == DatabaseRunLock::Result::eBusy) {
        const std::string busy
            = capitalized(subject) + " wird schon von einem anderen Lauf bearbeitet (" + text + ")";
        const std::string refused = "; sie wird jetzt nicht bearbeitet";
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (state.runWaitSeconds) {
            if (*state.runWaitSeconds <= 0) {
                messages.Add(busy + refused);
                return false;
            }
            messages.Add(busy + "; es wird bis zu " + secondsText(*state.runWaitSeconds)
                         + " gewartet, bis er endet");
            deadline
                = std::chrono::steady_clock::now() + std::chrono::seconds(*state.runWaitSeconds);
        } else {
            const UserInterface::Answer answer = context.Ui().ShowMessage(
                UserInterface::MessageKind::Confirmation,
                busy + ".\r\nSoll gewartet werden, bis dieser Lauf endet? Bei \"Nein\" wird "
                    + subject + " jetzt nicht bearbeitet.",
                UserInterface::Buttons::YesNo);
            if (answer != UserInterface::Answer::Yes) {
                messages.Add(busy + refused);
                return false;
            }
            messages.Add(busy + "; es wird gewartet, bis er endet");
        }
        context.Ui().ShowProgressStep("Warten auf " + text);
        while (result == DatabaseRunLock::Result::eBusy) {
            if (context.StopRequested()) {
                messages.Add("Das Warten auf den anderen Lauf wurde abgebrochen; " + subject
                             + " wird nicht bearbeitet");
                return false;
            }
            if (deadline && std::chrono::steady_clock::now() >= *deadline) {
                messages.Add(capitalized(subject) + " wird nach "
                             + secondsText(*state.runWaitSeconds)
                             + " Warten noch immer von einem anderen Lauf bearbeitet (" + text + ")"
                             + refused);
                return false;
            }
            context.Ui().RepaintWhileWaiting();
            std::this_thread::sleep_for(kPollInterval);
            result = attempt();
        }
    }
    if (result == DatabaseRunLock::Result::eFailed) {
        messages.Add(text + "; " + subject + " wird nicht bearbeitet");
        return false;
    }
    state.runLocks.push_back(std::move(lock));
    return true;
}
