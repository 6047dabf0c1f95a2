#pragma once

// Include in exactly one source file of a gui suite: creates the QApplication that the suite's
// widgets need before the first test and releases it after the last one.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class QtTestApplication : public testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "wk-gui-test";
        static char *argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

inline testing::Environment *const kQtTestApplication
    = testing::AddGlobalTestEnvironment(new QtTestApplication);
