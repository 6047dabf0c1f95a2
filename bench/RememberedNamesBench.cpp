// Reads and rewrites the remembered database names of the program INI file, as the main window does
// at every start and end, for 1,000 to 16,000 names; Google Benchmark fits the growth (expected:
// linear, "O(N)"). The files live in a private temporary folder that is removed afterwards.
#include "settings/DirectIniFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string benchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "wk-bench-names-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        return std::filesystem::path(pattern);
    }();
    return folder.string() + "/";
}

// A program INI file holding `count` remembered names.
std::string writeProgramFile(std::size_t count)
{
    const std::string path = benchFolder() + std::to_string(count) + ".ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "; von Hand\n[System]\nDatumsformatDeutschErzwingen=False\n\n[Datenbanken]\n";
    for (std::size_t i = 0; i < count; ++i)
        out << i << "=/srv/firebird/kunden/kunde_" << i << ".fdb\n";
    out << "\n; Ende\n[Andere]\nk=v\n";
    return path;
}

void BM_ReadRememberedNames(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    DirectIniFile file(writeProgramFile(count));
    for (auto _ : state) {
        const auto entries = file.SectionEntries("Datenbanken");
        if (entries.size() != count)
            state.SkipWithError("wrong number of names");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_WriteRememberedNames(benchmark::State &state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    DirectIniFile file(writeProgramFile(count));
    std::vector<std::pair<std::string, std::string>> names[2];
    for (std::size_t i = 0; i < count; ++i) {
        names[0].emplace_back(std::to_string(i), "/srv/a/" + std::to_string(i) + ".fdb");
        names[1].emplace_back(std::to_string(i), "/srv/b/" + std::to_string(i) + ".fdb");
    }
    std::size_t round = 0;
    for (auto _ : state)
        file.ReplaceSection("Datenbanken", names[round++ % 2]); // a real change every time
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ReadRememberedNames)->RangeMultiplier(2)->Range(1000, 16000)->Complexity();
BENCHMARK(BM_WriteRememberedNames)->RangeMultiplier(2)->Range(1000, 16000)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
    return 0;
}
