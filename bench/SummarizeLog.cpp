// summarize-log: prints the summary of a log file, one row a line:
//   Anzahl<TAB>Typ<TAB>Fehler<TAB>Datenbank<TAB>Datum
//   summarize-log [--no-group] [--keep-database] [--keep-date] [--timing] <file>
// The options are those of the viewer's summary page; without any, all three are ticked. With
// --timing, the seconds the summary took and those its printing took go to standard error.
#include "logview/LogFileSummary.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    SummaryOptions options;
    std::string path;
    bool timing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--no-group")
            options.group = false;
        else if (argument == "--keep-database")
            options.ignoreDatabase = false;
        else if (argument == "--keep-date")
            options.ignoreDate = false;
        else if (argument == "--timing")
            timing = true;
        else
            path = argument;
    }
    if (path.empty()) {
        std::fprintf(stderr,
                     "usage: summarize-log [--no-group] [--keep-database] [--keep-date] [--timing] "
                     "<file>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const LogFileSummary summary = SummarizeLogFile(path, options);
    const double summarySeconds = SecondsSince(start);
    if (summary.status != LogFileSummary::Status::eDone) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     summary.status == LogFileSummary::Status::eMissing ? "not found"
                                                                        : "cannot be read");
        return 1;
    }
    std::string out;
    out.reserve(1 << 20);
    for (std::size_t i = 0; i < summary.rows.Size(); ++i) {
        const SummaryRow &row = summary.rows[i];
        out += std::to_string(row.Count());
        out += '\t';
        out += EntryTypeText(row.Type());
        out += '\t';
        out += row.Error();
        out += '\t';
        out += row.Database();
        out += '\t';
        out += row.Date();
        out += '\n';
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (timing)
        std::fprintf(stderr, "%.3f %.3f\n", summarySeconds, SecondsSince(start) - summarySeconds);
    return 0;
}
