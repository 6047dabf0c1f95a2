#include "WartungFixture.h"

#include "platform/TextRules.h"
#include "support/FirebirdTestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// What a command prints on standard output and standard error together, and its exit status.
std::pair<int, std::string> Shell(const std::string &command)
{
    std::string output;
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {-1, output};
    std::array<char, 4096> buffer {};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The samples of a metrics text: "name{labels}" -> value.
std::map<std::string, std::string> Samples(const std::string &text)
{
    std::map<std::string, std::string> samples;
    for (const std::string &line : platform::SplitLines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.rfind(' ');
        samples[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return samples;
}

unsigned ModeOf(const std::string &path)
{
    struct stat status
    {
    };
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// A port on 127.0.0.1 that nobody listens on now.
int FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// prometheus-node-exporter with only its textfile collector, on 127.0.0.1, while it lives.
class NodeExporter
{
public:
    explicit NodeExporter(const std::string &folder) : m_port(FreePort())
    {
        const std::string listen = "--web.listen-address=127.0.0.1:" + std::to_string(m_port);
        const std::string textfiles = "--collector.textfile.directory=" + folder;
        const char *arguments[] = {"prometheus-node-exporter",
                                   "--collector.disable-defaults",
                                   "--collector.textfile",
                                   textfiles.c_str(),
                                   listen.c_str(),
                                   nullptr};
        // Its own log lines go nowhere.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawnp(&m_process, "prometheus-node-exporter", &actions, nullptr,
                       const_cast<char *const *>(arguments), environ);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~NodeExporter()
    {
        if (m_process > 0) {
            ::kill(m_process, SIGTERM);
            ::waitpid(m_process, nullptr, 0);
        }
    }
    NodeExporter(const NodeExporter &) = delete;
    NodeExporter &operator=(const NodeExporter &) = delete;

    // What it serves, once it answers (within ten seconds).
    std::string Scrape() const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto [status, output]
                = Shell("curl -sf http://127.0.0.1:" + std::to_string(m_port) + "/metrics");
            if (status == 0)
                return output;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }

private:
    int m_port;
    pid_t m_process = 0;
};

class WartungMetrics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = firebird_test::CreateDatabase(m_wartung.Folder().File("kunden.fdb"), 3);
        std::filesystem::create_directory(m_metrics);
        ::chmod(m_metrics.c_str(), 0755);
    }

    WartungRun m_wartung;
    std::string m_database;
    std::string m_metrics = m_wartung.Folder().File("textfile");
};

} // namespace

TEST_F(WartungMetrics, HealthMetricsPassPromtoolEqualTheTableAndAreServedByTheNodeExporter)
{
    const std::string odd = m_wartung.Folder().File("weg \"mit\" \\ zeichen.fdb");
    const std::string file = m_metrics + "/wartung-zustand.prom";
    const auto result = m_wartung.Run("zustand --tsv --metriken '" + file + "' '" + m_database
                                      + "' '" + odd + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err; // the second one is missing
    EXPECT_EQ(result.err, "");

    EXPECT_EQ(ModeOf(file), 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_metrics),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
    const auto [promtool, complaints] = Shell("promtool check metrics < '" + file + "'");
    EXPECT_EQ(promtool, 0) << complaints;
    EXPECT_EQ(complaints, "");

    const std::string text = m_wartung.Folder().Read("textfile/wartung-zustand.prom");
    const auto samples = Samples(text);
    const std::string label = "{database=\"" + m_database + "\"}";
    const auto cells = TabSeparatedCells(platform::SplitLines(result.out).at(1));
    ASSERT_EQ(cells.size(), 16u);
    ASSERT_EQ(cells[0], m_database);
    const std::pair<const char *, size_t> sameAsTable[] = {
        {"firebird_database_page_size_bytes", 2},
        {"firebird_database_size_bytes", 4},
        {"firebird_database_next_transaction", 5},
        {"firebird_database_oldest_transaction", 6},
        {"firebird_database_oldest_active_transaction", 7},
        {"firebird_database_oldest_snapshot_transaction", 8},
        {"firebird_database_transaction_gap", 9},
        {"firebird_database_sweep_interval", 10},
        {"firebird_database_attachments", 13},
    };
    for (const auto &[metric, column] : sameAsTable)
        EXPECT_EQ(samples.at(metric + label), cells[column]) << metric;
    EXPECT_EQ(samples.at("firebird_database_up" + label), "1");
    EXPECT_EQ(samples.at("firebird_database_health" + label), "0");
    EXPECT_EQ(samples.at("firebird_database_forced_writes" + label), "1");
    EXPECT_EQ(samples.at("firebird_database_shutdown_mode" + label), "0");
    const std::string oddLabel
        = "{database=\"" + m_wartung.Folder().Folder() + "weg \\\"mit\\\" \\\\ zeichen.fdb\"}";
    EXPECT_EQ(samples.at("firebird_database_up" + oddLabel), "0");
    EXPECT_EQ(samples.at("firebird_database_health" + oddLabel), "3");
    EXPECT_EQ(samples.count("firebird_database_next_transaction" + oddLabel), 0u);

    NodeExporter exporter(m_metrics);
    const std::string served = exporter.Scrape();
    ASSERT_FALSE(served.empty()) << "the node exporter did not answer";
    EXPECT_THAT(served, HasSubstr("node_textfile_scrape_error 0"));
    EXPECT_THAT(served, HasSubstr("firebird_database_next_transaction" + label + " " + cells[5]));
    EXPECT_THAT(served, HasSubstr("node_textfile_mtime_seconds{file=\"" + file + "\"}"));
}

TEST_F(WartungMetrics, AFileThatCannotBeWrittenIsAWarningThatFailsOnlyAnOtherwiseGoodCall)
{
    // A folder that cannot be made: a file stands where it would go.
    m_wartung.Folder().Write("datei", "");
    const std::string blocked = m_wartung.Folder().File("datei/ordner/z.prom");
    auto result = m_wartung.Run("zustand --metriken '" + blocked + "' '" + m_database + "'");
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_THAT(result.err, StartsWith("wartung: Warnung: Die Metrikdatei " + blocked
                                       + " konnte nicht geschrieben werden: "));
    EXPECT_THAT(result.out, HasSubstr(m_database)) << "the table is printed all the same";

    // A warning of the look itself keeps its status 3.
    result = m_wartung.Run("zustand --abstand 1 --metriken '" + blocked + "' '" + m_database + "'");
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr("Warnung: Die Metrikdatei"));

    // A missing folder is made, as the collector's folder before node exporter is installed.
    const std::string fresh = m_wartung.Folder().File("neu/node-exporter/z.prom");
    result = m_wartung.Run("zustand --metriken '" + fresh + "' '" + m_database + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ModeOf(m_wartung.Folder().File("neu/node-exporter")), 0755u);
    EXPECT_EQ(ModeOf(fresh), 0644u);

    // An existing file is replaced whole, and keeps nothing of the old one.
    const std::string file = m_metrics + "/z.prom";
    m_wartung.Folder().Write("textfile/z.prom", "alt 1\n");
    result = m_wartung.Run("zustand --metriken '" + file + "' '" + m_database + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(m_wartung.Folder().Read("textfile/z.prom"),
                StartsWith("# HELP firebird_database_up"));
}

TEST_F(WartungMetrics, TheHistoryGainsOneStampedLinePerDatabasePerCall)
{
    const std::string history = m_wartung.Folder().File("verlauf/zustand.tsv");
    std::filesystem::create_directory(m_wartung.Folder().File("verlauf"));
    for (int call = 0; call < 2; ++call) {
        const auto result = m_wartung.Run("zustand --verlauf '" + history + "' '" + m_database
                                          + "' '" + m_wartung.Folder().File("fehlt.fdb") + "'");
        EXPECT_EQ(result.status, 1) << result.err;
    }
    EXPECT_EQ(ModeOf(history), 0644u);
    const auto lines = platform::SplitLines(m_wartung.Folder().Read("verlauf/zustand.tsv"));
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string &line : lines) {
        const auto cells = TabSeparatedCells(line);
        ASSERT_EQ(cells.size(), 17u) << line;
        EXPECT_EQ(cells[0].size(), 20u) << cells[0]; // 2026-12-16T20:05:00Z
        EXPECT_EQ(cells[0].back(), 'Z');
    }
    EXPECT_EQ(TabSeparatedCells(lines[0])[1], m_database);
    EXPECT_EQ(TabSeparatedCells(lines[0])[2], "OK");
    EXPECT_EQ(TabSeparatedCells(lines[3])[2], "Fehler");
}

TEST_F(WartungMetrics, BackupMetricsKeepTheLastGoodBackupThroughAFailedRun)
{
    const std::string file = m_metrics + "/wartung-sicherung.prom";
    const std::string backups = m_wartung.Folder().File("sicherung");
    std::filesystem::create_directory(backups);
    // An earlier run left the time of another database's last good backup.
    m_wartung.Folder().Write(
        "textfile/wartung-sicherung.prom",
        "# HELP wartung_backup_last_success_timestamp_seconds x\n"
        "# TYPE wartung_backup_last_success_timestamp_seconds gauge\n"
        "wartung_backup_last_success_timestamp_seconds{database=\"/alt/\\\"a\\\".fdb\"} "
        "1700000000\n");
    const std::string backUp = "sichern --ordner '" + backups
                               + "/' --behalten 2 --testen --metriken '" + file + "' '" + m_database
                               + "'";
    auto result = m_wartung.Run(backUp);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    auto [promtool, complaints] = Shell("promtool check metrics < '" + file + "'");
    EXPECT_EQ(promtool, 0) << complaints;
    EXPECT_EQ(ModeOf(file), 0644u);
    auto samples = Samples(m_wartung.Folder().Read("textfile/wartung-sicherung.prom"));
    const std::string label = "{database=\"" + m_database + "\"}";
    EXPECT_EQ(samples.at("wartung_backup_success" + label), "1");
    EXPECT_EQ(samples.at("wartung_backup_verified" + label), "1");
    std::uint64_t backupSize = 0;
    for (const auto &entry : std::filesystem::directory_iterator(backups))
        backupSize = entry.file_size();
    EXPECT_EQ(samples.at("wartung_backup_size_bytes" + label), std::to_string(backupSize));
    const std::string goodTime
        = samples.at("wartung_backup_last_success_timestamp_seconds" + label);
    const double started
        = std::stod(samples.at("wartung_backup_last_run_timestamp_seconds" + label));
    EXPECT_GE(std::stod(goodTime), started);
    EXPECT_LE(std::stod(goodTime),
              started + std::stod(samples.at("wartung_backup_duration_seconds" + label)) + 1);
    EXPECT_EQ(samples.at(
                  "wartung_backup_last_success_timestamp_seconds{database=\"/alt/\\\"a\\\".fdb\"}"),
              "1700000000");

    // The database is gone: the run fails, and the time of the last good backup stays.
    std::filesystem::rename(m_database, m_database + ".weg");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    result = m_wartung.Run(backUp);
    EXPECT_EQ(result.status, 1) << result.out;
    std::tie(promtool, complaints) = Shell("promtool check metrics < '" + file + "'");
    EXPECT_EQ(promtool, 0) << complaints;
    samples = Samples(m_wartung.Folder().Read("textfile/wartung-sicherung.prom"));
    EXPECT_EQ(samples.at("wartung_backup_success" + label), "0");
    EXPECT_EQ(samples.at("wartung_backup_verified" + label), "0");
    EXPECT_EQ(samples.count("wartung_backup_size_bytes" + label), 0u);
    EXPECT_EQ(samples.at("wartung_backup_last_success_timestamp_seconds" + label), goodTime);
    EXPECT_GT(std::stod(samples.at("wartung_backup_last_run_timestamp_seconds" + label)), started);
    EXPECT_EQ(samples.at(
                  "wartung_backup_last_success_timestamp_seconds{database=\"/alt/\\\"a\\\".fdb\"}"),
              "1700000000");
}

TEST_F(WartungMetrics, LogMetricsCountTheNewEntriesByType)
{
    const std::string log = m_wartung.Folder().File("firebird.log");
    const std::string file = m_metrics + "/wartung-logpruefung.prom";
    m_wartung.Folder().Write(
        "firebird.log", "srv\tWed Dec 16 04:51:53 2026\n\tDatabase: /data/shop.fdb\n"
                        "\tPage 815 is damaged\n\n"
                        "srv\tWed Dec 16 05:00:00 2026\n\tINET/inet_error: read errno = 104\n\n"
                        "srv\tWed Dec 16 05:11:15 2026\n\tDatabase: /data/lager.fdb\n"
                        "\tPage 17 is damaged\n\n");
    const std::string look
        = "log-zusammenfassung --neu --datei '" + log + "' --metriken '" + file + "'";
    auto result = m_wartung.Run(look);
    EXPECT_EQ(result.status, 3) << result.err;
    const auto [promtool, complaints] = Shell("promtool check metrics < '" + file + "'");
    EXPECT_EQ(promtool, 0) << complaints;
    auto samples = Samples(m_wartung.Folder().Read("textfile/wartung-logpruefung.prom"));
    EXPECT_EQ(samples.at("wartung_log_new_entries{type=\"Database\"}"), "2");
    EXPECT_EQ(samples.at("wartung_log_new_entries{type=\"INet\"}"), "1");
    EXPECT_EQ(samples.at("wartung_log_new_entries{type=\"Other\"}"), "0");
    EXPECT_EQ(samples.at("wartung_log_new_database_errors"), "2");
    EXPECT_EQ(samples.at("wartung_log_size_bytes"),
              std::to_string(std::filesystem::file_size(log)));
    const double checked = std::stod(samples.at("wartung_log_last_check_timestamp_seconds"));
    EXPECT_NEAR(checked, static_cast<double>(std::time(nullptr)), 60);

    // The next look finds nothing new.
    result = m_wartung.Run(look);
    EXPECT_EQ(result.status, 0) << result.err;
    samples = Samples(m_wartung.Folder().Read("textfile/wartung-logpruefung.prom"));
    EXPECT_EQ(samples.at("wartung_log_new_database_errors"), "0");

    result = m_wartung.Run("log-zusammenfassung --datei '" + log + "' --metriken '" + file + "'");
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("Die Option --metriken gilt nur zusammen mit --neu"));
}
