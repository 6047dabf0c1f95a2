#include "platform/FolderText.h"

#include <gtest/gtest.h>

TEST(AddTrailingBackslash, AppendsASeparatorToEveryFolderButADrive)
{
    const struct
    {
        std::string folder, expected;
    } cases[] = {
        {"/usr/bin", "/usr/bin/"},
        {"/usr/bin/", "/usr/bin/"},
        {"D:\\ib\\bin", "D:\\ib\\bin/"},
        {"D:\\ib\\bin\\", "D:\\ib\\bin\\"},
        {"C:", "C:"},
        {"ab", "ab/"},
        {"abc", "abc/"},
        {"/b", "/b/"},
        {"b", "b/"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string folder = c.folder;
        AddTrailingBackslash(folder);
        EXPECT_EQ(folder, c.expected) << c.folder;
    }
}
