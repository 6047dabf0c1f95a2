#include "platform/PositionalFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using platform::PositionalFile;

namespace {

std::string ReadAll(const PositionalFile &file, std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    const auto read = file.ReadAt(offset, bytes.data(), size);
    bytes.resize(read.value_or(0));
    return bytes;
}

} // namespace

TEST(PositionalFile, ReadsAtPlacesAndPastTheEnd)
{
    TempFolder folder;
    folder.Write("log", "0123456789");
    PositionalFile file;
    ASSERT_TRUE(file.Open(folder.File("log")));
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(ReadAll(file, 3, 4), "3456");
    EXPECT_EQ(ReadAll(file, 8, 5), "89");
    EXPECT_EQ(ReadAll(file, 10, 5), "");
    EXPECT_EQ(ReadAll(file, 1000, 5), "");
}

// A log the server rotates while it is read: the open file stays the one that was opened.
TEST(PositionalFile, KeepsReadingTheFileItOpenedWhenTheNameMovesOn)
{
    TempFolder folder;
    folder.Write("log", "old text");
    folder.Write("new", "new text, longer");
    PositionalFile file;
    ASSERT_TRUE(file.Open(folder.File("log")));
    std::filesystem::rename(folder.File("log"), folder.File("log.1"));
    std::filesystem::rename(folder.File("new"), folder.File("log"));
    EXPECT_EQ(file.Size(), 8u);
    EXPECT_EQ(ReadAll(file, 0, 100), "old text");
}

TEST(PositionalFile, MissingFilesAndFoldersDoNotOpen)
{
    TempFolder folder;
    PositionalFile file;
    EXPECT_FALSE(file.Open(folder.File("none")));
    EXPECT_FALSE(file.Open(folder.Folder()));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Size());
}
