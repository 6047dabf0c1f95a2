#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace packaging_test {

struct CommandResult
{
    int status = -1;
    std::string output;
};

// Runs `command` through the shell; the output holds its standard output and standard error.
CommandResult RunCommand(const std::string &command);

// The Debian package, built once for all tests with CPack from the build folder, and unpacked into
// an empty root folder.
class Package : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // The root folder the package is unpacked into, without a trailing separator.
    static std::string Root();
    // The value of a field of the package's control file, with its line end.
    static std::string Field(const std::string &name);

    static inline std::unique_ptr<TempFolder> s_folder;
    static inline std::string s_deb;
};

} // namespace packaging_test
