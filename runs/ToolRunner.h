#pragma once

#include "runs/UserInterface.h"

#include <optional>
#include <string>
#include <vector>

// Runs one command line of the server's tools and reads what the tool printed back into output
// lines, and tells the tool's exit code.
class ToolRunner
{
public:
    static constexpr const char *kCallFailed = "Der Aufruf konnte nicht ausgeführt werden";
    static constexpr const char *kOutputFileFailed
        = "Die Ausgabedatei konnte nicht geöffnet werden";
    static constexpr const char *kEndUnknown
        = "Das Ende des Programms konnte nicht festgestellt werden";

    ToolRunner(const std::string &outputFile, const std::string &password, UserInterface &ui);

    // Runs the command line to its end and replaces outputLines with the tool's output (trailing
    // blank lines removed) or with one line saying why there is none. A tool killed by a signal,
    // one whose end could not be learnt, and one that ended with a non-zero code after printing
    // nothing get one more line saying so. Returns the exit code when the tool ended by itself and
    // its output was read back; none otherwise (then the last output line is the runner's own).
    // Never throws.
    std::optional<int> Run(const std::string &commandLine,
                           std::vector<std::string> &outputLines) const;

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
    // True for a line the runner writes itself: the two failure lines, the exit-code, the signal,
    // the unknown-end and the refusal line.
    static bool IsRunnerLine(const std::string &line);

private:
    std::optional<int> runOrThrow(const std::string &commandLine,
                                  std::vector<std::string> &outputLines) const;

    std::string m_outputFile;
    std::string m_password;
    UserInterface &m_ui;
};
