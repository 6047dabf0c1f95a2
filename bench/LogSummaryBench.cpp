// Throughput of the log summary on generated logs held in memory, beside the floor of counting
// lines.
#include "LogGenerator.h"
#include "logview/DocumentSummary.h"
#include "logview/LogDocument.h"
#include "logview/LogFileSummary.h"
#include "logview/LogLines.h"
#include "logview/LogSummarizer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t kLogSize = std::size_t(64) << 20;

const std::string &GeneratedLog(bench::HeaderForm form)
{
    static std::string logs[2];
    std::string &log = logs[form == bench::HeaderForm::eClassic ? 0 : 1];
    if (log.empty()) {
        bench::LogGenerator generator(form);
        log.reserve(kLogSize + 4096);
        generator.AppendUntil(log, kLogSize);
    }
    return log;
}

void CountLines(benchmark::State &state, bench::HeaderForm form)
{
    const std::string &log = GeneratedLog(form);
    for (auto _ : state)
        benchmark::DoNotOptimize(::CountLines(log));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}

void Summarize(benchmark::State &state, bench::HeaderForm form, SummaryOptions options)
{
    const std::string &log = GeneratedLog(form);
    std::size_t rows = 0;
    for (auto _ : state) {
        auto summary = SummarizeText(log, options);
        rows = summary.Size();
        benchmark::DoNotOptimize(&summary);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
    state.counters["rows"] = static_cast<double>(rows);
}

void SummarizeFile(benchmark::State &state, bench::HeaderForm form)
{
    const auto path = std::filesystem::temp_directory_path() / "wk-bench-log-summary.log";
    {
        const std::string &log = GeneratedLog(form);
        std::FILE *file = std::fopen(path.c_str(), "wb");
        std::fwrite(log.data(), 1, log.size(), file);
        std::fclose(file);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SummarizeLogFile(path.string()).rows.Size());
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

// The viewer's pass over a loaded log: in parts side by side where the log is large enough.
void SummarizeDocument(benchmark::State &state, bench::HeaderForm form)
{
    const std::string &log = GeneratedLog(form);
    LogDocument document;
    document.SetText(log);
    for (auto _ : state)
        benchmark::DoNotOptimize(SummarizeDocument(document, {}, {})->Size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}

using bench::HeaderForm;
const SummaryOptions kDefaults {true, true, true};
const SummaryOptions kAllOff {false, false, false};

BENCHMARK_CAPTURE(CountLines, firebird3, HeaderForm::eFirebird3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Summarize, firebird3_defaults, HeaderForm::eFirebird3, kDefaults)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Summarize, firebird3_all_off, HeaderForm::eFirebird3, kAllOff)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SummarizeFile, firebird3_defaults, HeaderForm::eFirebird3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SummarizeDocument, firebird3_defaults, HeaderForm::eFirebird3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CountLines, classic, HeaderForm::eClassic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Summarize, classic_defaults, HeaderForm::eClassic, kDefaults)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Summarize, classic_all_off, HeaderForm::eClassic, kAllOff)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
