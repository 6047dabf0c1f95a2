// The structure check of gbak backups on arbitrary bytes:
// - it ends on every input, reads nothing beyond it (the bytes are checked where libFuzzer holds
//   them) and places every result within it;
// - bytes in memory can always be read, and a cut input is cut at its very end;
// - a whole backup is whole already up to where its walk ended, and cut one byte before, after an
//   end-of-backup record (byte 10);
// - a cut input is cut at every shorter length too;
// - read from a file, the same bytes give the same answer.
#include "fuzz/FuzzSupport.h"
#include "operations/BackupStructure.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace {

bool same(const BackupStructureCheck &a, const BackupStructureCheck &b)
{
    return a.result == b.result && a.bytes == b.bytes && a.detail == b.detail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BackupStructureCheck check = CheckBackupBytes(data, size);
    FUZZ_CHECK(check.bytes <= size);
    FUZZ_CHECK(!check.detail.empty());
    FUZZ_CHECK(check.result != BackupCompleteness::eUnreadable);
    if (check.result == BackupCompleteness::eComplete) {
        FUZZ_CHECK(check.bytes > 0 && data[check.bytes - 1] == 10);
        FUZZ_CHECK(same(CheckBackupBytes(data, check.bytes), check));
        const BackupStructureCheck before = CheckBackupBytes(data, check.bytes - 1);
        FUZZ_CHECK(before.result == BackupCompleteness::eCut && before.bytes == check.bytes - 1);
    }
    if (check.result == BackupCompleteness::eCut) {
        FUZZ_CHECK(check.bytes == size);
        if (size > 0) {
            const size_t shorter = size > 1 ? data[size / 2] % size : 0;
            const BackupStructureCheck prefix = CheckBackupBytes(data, shorter);
            FUZZ_CHECK(prefix.result == BackupCompleteness::eCut && prefix.bytes == shorter);
        }
    }
    if (check.result == BackupCompleteness::eNotABackup)
        FUZZ_CHECK(check.bytes == 0);

    const std::string path = fuzzsupport::ScratchFolder() + "/fuzz.fbk";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    FUZZ_CHECK(same(CheckBackupStructure(path), check));
    return 0;
}
