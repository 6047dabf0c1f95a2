// Scans a tree of 100,000 files in 5,000 folders for a mask, and runs `find BASE -iname MASK` on
// the same tree for comparison. The tree lives in $WK_BENCH_TREE (default /tmp/wk-bench-tree) and
// is created on the first run.
#include "DirectoryTreeGenerator.h"
#include "discovery/DirectoryScanner.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char **environ;

namespace {

const std::string kMask = "*.gdb";

std::string treeBase()
{
    const char *base = std::getenv("WK_BENCH_TREE");
    return base && *base ? base : "/tmp/wk-bench-tree";
}

void BM_ScanDirectoryTreeNames(benchmark::State &state)
{
    const std::string base = treeBase() + "/";
    TextList entries;
    for (auto _ : state) {
        ScanDirectoryTreeNames(entries, base + kMask, kFilesOnly, true);
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}

// find writes its paths into /dev/null; the scanner keeps its list in memory.
void BM_FindIname(benchmark::State &state)
{
    const std::string base = treeBase();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"find", base.c_str(), "-iname", kMask.c_str(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "find", &actions, nullptr, const_cast<char **>(argv), environ)
            != 0) {
            state.SkipWithError("find cannot be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_ScanDirectoryTreeNames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    EnsureDirectoryTree(treeBase(), DirectoryTreeShape {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
