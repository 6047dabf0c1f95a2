#pragma once

#include "runs/MaintenanceContext.h"

#include <gtest/gtest.h>

// Neither the messages list nor the output lines show the administrator's password.
inline void ExpectNoPasswordShown(const MaintenanceContext &context, const MessagesList &messages)
{
    const std::string &password = context.State().adminPassword;
    ASSERT_FALSE(password.empty());
    for (const auto &line : messages.Lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
    for (const auto &line : context.State().outputLines)
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}
