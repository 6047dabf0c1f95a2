#pragma once

#include "runs/UserInterface.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs one command line of the server's tools and gives what the tool printed as output lines, and
// tells the tool's exit code. The answer is what this very run's tool wrote into a pipe that only
// this run reads; it is copied into the output file, which a finished run replaces as a whole (two
// programs using the same output file never see each other's answers).
class ToolRunner
{
public:
    static constexpr const char *kCallFailed = "Der Aufruf konnte nicht ausgeführt werden";
    static constexpr const char *kOutputFileFailed
        = "Die Ausgabedatei konnte nicht geöffnet werden";
    static constexpr const char *kEndUnknown
        = "Das Ende des Programms konnte nicht festgestellt werden";
    static constexpr const char *kStoppedLine
        = "Das Programm wurde beendet, weil der Lauf abgebrochen wurde";
    // What a run that is cancelled already gets instead of starting a further tool.
    static constexpr const char *kNotStartedAfterCancel
        = "Abgebrochen: das Programm wurde nicht mehr gestartet";

    // cancelRequested, when given, is asked again and again while a tool runs; once it answers
    // true the tool is stopped (terminated, killed after a grace period).
    ToolRunner(const std::string &outputFile, const std::string &password, UserInterface &ui,
               std::function<bool()> cancelRequested = {});

    // A stop then sends SIGTERM only and waits for the tool's own end, however long it takes; the
    // tool is never killed.
    void AwaitOwnEndAfterStop() { m_awaitOwnEnd = true; }

    // Runs the command line to its end and replaces outputLines with the tool's output (trailing
    // blank lines removed) or with one line saying why there is none. An output file that cannot
    // be created starts no tool. A tool whose output could not be written into the output file
    // completely (a full disk), one stopped because the run was cancelled, one killed by a signal,
    // one whose end could not be learnt, and one that ended with a non-zero code after printing
    // nothing get one more line saying so. Returns the exit code when the tool ended by itself and
    // its output was kept; none otherwise (then the last output line is the runner's own). Never
    // throws.
    std::optional<int> Run(const std::string &commandLine,
                           std::vector<std::string> &outputLines) const;

    // The command line without " -Password <password>" or " -password <password>" (the first such
    // switch that is followed by a blank or the end), and whether one was cut out.
    static std::pair<std::string, bool> CutPasswordSwitch(const std::string &commandLine,
                                                          const std::string &password);

    // The tool's output as lines, trailing blank lines removed.
    static std::vector<std::string> OutputLines(const std::string &bytes);

    static std::string ExitCodeLine(int code);
    static std::string SignalLine(int signal);
    // Run as root, a program that a user other than root may change (it, or its folder) is not
    // started: the output lines become this one line with the reason.
    static std::string RefusalLine(const std::string &reason);
    // The line of an output file that could not be written completely, with the reason.
    static std::string NotWrittenLine(const std::string &reason);
    // True for a line the runner writes itself: the two failure lines, the exit-code, the signal,
    // the unknown-end, the not-written, the stopped, the not-started-after-cancel and the refusal
    // line.
    static bool IsRunnerLine(const std::string &line);

private:
    std::optional<int> runOrThrow(const std::string &commandLine,
                                  std::vector<std::string> &outputLines) const;

    std::string m_outputFile;
    std::string m_password;
    UserInterface &m_ui;
    std::function<bool()> m_cancelRequested;
    bool m_awaitOwnEnd = false;
};
