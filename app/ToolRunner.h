#pragma once

#include "app/UserInterface.h"

#include <string>
#include <vector>

// Runs one command line of the server's tools and reads what the tool printed back into output
// lines. The callers judge the tool by those lines alone.
class ToolRunner
{
public:
    static constexpr const char *kCallFailed = "Der Aufruf konnte nicht ausgeführt werden";
    static constexpr const char *kOutputFileFailed
        = "Die Ausgabedatei konnte nicht geöffnet werden";

    ToolRunner(const std::string &outputFile, const std::string &password, UserInterface &ui);

    // Runs the command line to its end and replaces outputLines with the tool's output (trailing
    // blank lines removed) or with one line saying why there is none. Never throws.
    void Run(const std::string &commandLine, std::vector<std::string> &outputLines) const;

    // The command line without " -Password <password>" or " -password <password>" (the first such
    // switch that is followed by a blank or the end), and whether one was cut out.
    static std::pair<std::string, bool> CutPasswordSwitch(const std::string &commandLine,
                                                          const std::string &password);

    // Reads the output file into lines, trailing blank lines removed; false when it cannot be read.
    static bool ReadOutputLines(const std::string &outputFile,
                                std::vector<std::string> &outputLines);

    static std::string ExitCodeLine(int code);
    static std::string SignalLine(int signal);
    // Run as root, a program that a user other than root may change (it, or its folder) is not
    // started: the output lines become this one line with the reason.
    static std::string RefusalLine(const std::string &reason);
    // True for a line the runner writes itself: the two failure lines, the exit-code, the signal
    // and the refusal line.
    static bool IsRunnerLine(const std::string &line);

private:
    void runOrThrow(const std::string &commandLine, std::vector<std::string> &outputLines) const;

    std::string m_outputFile;
    std::string m_password;
    UserInterface &m_ui;
};
