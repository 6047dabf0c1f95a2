#pragma once

#include "support/RecordingUserInterface.h"

#include <functional>
#include <string>

// Real faults for the fault suites: a small file system that fills up or turns read-only, tools
// that are killed while they run, and a user interface through which a suite acts in the middle
// of a run.

// A memory file system of a few pages mounted on an existing folder for as long as the object
// lives (needs root, as scripts/test runs). Fill() takes its last free byte, ReadOnly() remounts it
// read-only; both leave what was written before as it is.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::string &folder, unsigned long kibibytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    void Fill();
    void ReadOnly();

private:
    std::string m_folder;
};

// While it lives, this process's standard input is a pipe that stays open and silent, like a
// terminal nobody types into: a tool that waited for input would wait for good.
class SilentInput
{
public:
    SilentInput();
    ~SilentInput();
    SilentInput(const SilentInput &) = delete;
    SilentInput &operator=(const SilentInput &) = delete;

private:
    int m_savedInput = -1;
    int m_writeEnd = -1;
};

// Sends the signal to a running child of this process whose program name contains `name`; false
// when there is none, or when the child holds a mutex of the embedded engine's shared memory just
// now (a tool killed then would leave the machine's Firebird waiting for ever): the caller tries
// again at its next look.
bool SignalChildTool(const std::string &name, int signal);

// A recording user interface that calls a suite's hooks after each progress step and each time it
// is asked to repaint while a tool runs.
class HookedUserInterface : public RecordingUserInterface
{
public:
    std::function<void()> afterStep;
    std::function<void()> whileToolRuns;

    void StepProgress(int steps) override
    {
        RecordingUserInterface::StepProgress(steps);
        if (afterStep)
            afterStep();
    }
    void RepaintWhileWaiting() override
    {
        RecordingUserInterface::RepaintWhileWaiting();
        if (whileToolRuns)
            whileToolRuns();
    }
};
