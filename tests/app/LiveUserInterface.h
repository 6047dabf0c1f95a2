#pragma once

#include "runs/gui/QtUserInterface.h"
#include "support/RecordingUserInterface.h"

#include <functional>
#include <utility>
#include <vector>

// The desktop program's user interface with its real event processing and progress window, except
// that message boxes are recorded instead of waiting for a click. A suite can act once while the
// first tool runs, where the window handles paint and timer events.
class LiveUserInterface : public QtUserInterface
{
public:
    std::vector<RecordingUserInterface::Message> messages;
    std::function<void()> duringFirstWait;
    int waits = 0;
    Answer answer = Answer::Ok; // what every box answers

    Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) override
    {
        messages.push_back({kind, text, buttons});
        return answer;
    }
    void RepaintWhileWaiting() override
    {
        ++waits;
        if (auto act = std::exchange(duringFirstWait, nullptr))
            act();
        QtUserInterface::RepaintWhileWaiting();
    }
};
