#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// The windows of these suites run on two offscreen screens side by side: the primary one at a
// device pixel ratio of 2 (a 1920 x 1200 panel at 200 %, 960 x 600 in the windows' units) and a
// second one at 1 (1280 x 800), so that one run sees every window at both ratios.
int main(int argc, char **argv)
{
    const std::filesystem::path config = std::filesystem::temp_directory_path()
                                         / ("wk-screens-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream file(config);
        file << R"({"synchronous": true, "windowFrameMargins": false, "screens": [
            {"name": "doppelt", "x": 0, "y": 0, "width": 960, "height": 600,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2},
            {"name": "einfach", "x": 960, "y": 0, "width": 1280, "height": 800,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    QApplication application(argc, argv);
    std::filesystem::remove(config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
