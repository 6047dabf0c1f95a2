#pragma once

#include "runs/UserInterface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A user interface for suites: records every box, progress call and event-processing call, and
// answers boxes with a chosen answer.
class RecordingUserInterface : public UserInterface
{
public:
    struct Message
    {
        MessageKind kind;
        std::string text;
        Buttons buttons;
    };
    struct ProgressShown
    {
        std::string message;
        int maximum;
        int startPosition;
    };

    Answer answer = Answer::Ok;
    std::vector<Message> messages;
    std::vector<ProgressShown> progressShown;
    std::vector<int> progressSteps;
    int progressClosed = 0;
    int pendingMessagesProcessed = 0;
    int repaintsWhileWaiting = 0;

    Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) override
    {
        messages.push_back({kind, text, buttons});
        return answer;
    }
    void ProcessPendingMessages() override { ++pendingMessagesProcessed; }
    void RepaintWhileWaiting() override { ++repaintsWhileWaiting; }
    void ShowProgress(const std::string &message, int maximum, int startPosition) override
    {
        progressShown.push_back({message, maximum, startPosition});
    }
    void StepProgress(int steps) override { progressSteps.push_back(steps); }
    void CloseProgress() override { ++progressClosed; }
    void ExpectProgressDuration(std::int64_t milliseconds) override
    {
        progressDurations.push_back(milliseconds);
    }
    std::vector<std::int64_t> progressDurations;
};

// A recorder that lets a suite act at each progress step, as the user could while the progress
// window lets messages through.
class SteppingUserInterface : public RecordingUserInterface
{
public:
    std::function<void()> onStep;
    void StepProgress(int steps) override
    {
        RecordingUserInterface::StepProgress(steps);
        if (onStep)
            onStep();
    }
};

// A recorder that lets a suite act each time the program waits (for a tool, for another run).
class WaitingUserInterface : public RecordingUserInterface
{
public:
    std::function<void()> whileWaiting;
    void RepaintWhileWaiting() override
    {
        RecordingUserInterface::RepaintWhileWaiting();
        if (whileWaiting)
            whileWaiting();
    }
};
