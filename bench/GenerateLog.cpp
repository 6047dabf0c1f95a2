// generate-log: writes a deterministic, realistic server log of at least the given size.
//   generate-log classic|firebird3 <bytes> <file> [seed]
#include "LogGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: generate-log classic|firebird3 <bytes> <file> [seed]\n");
        return 2;
    }
    const std::string form = argv[1];
    if (form != "classic" && form != "firebird3") {
        std::fprintf(stderr, "unknown header form %s\n", argv[1]);
        return 2;
    }
    // Text that is no number yields 0; the loop then writes nothing and an empty file results.
    const std::size_t size = std::strtoull(argv[2], nullptr, 10);
    // The fixed default seed lets repeated runs of one build produce the same file.
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 20070102;
    std::FILE *file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }
    bench::LogGenerator generator(
        form == "classic" ? bench::HeaderForm::eClassic : bench::HeaderForm::eFirebird3, seed);
    constexpr std::size_t kBlock = std::size_t(16) << 20;
    std::string block;
    // The last entry of a block may run past kBlock; the extra 4096 bytes spare the string a
    // reallocation.
    block.reserve(kBlock + 4096);
    std::size_t written = 0;
    while (written < size) {
        block.clear();
        // The final block asks just for the remainder, so the file exceeds the wanted size by less
        // than one entry.
        generator.AppendUntil(block, std::min(kBlock, size - written));
        if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) {
            std::perror(argv[3]);
            return 1;
        }
        written += block.size();
    }
    // Buffered bytes may reach the disk only here, so a failure to write them must still change
    // the exit status.
    return std::fclose(file) == 0 ? 0 : 1;
}
