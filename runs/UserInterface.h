#pragma once

#include <string>

// What core needs of the windowing side: modal message boxes, the progress window and letting the
// application process its pending messages. The gui implements it with Qt; the command-line tool
// with the terminal; suites with recorders.
class UserInterface
{
public:
    enum class MessageKind { Warning, Error, Information, Confirmation };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~UserInterface() = default;

    virtual Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) = 0;

    // Lets the application handle everything that is pending, user input included.
    virtual void ProcessPendingMessages() = 0;
    // Repaints and runs timers, but takes no user input: used while a tool runs.
    virtual void RepaintWhileWaiting() = 0;

    virtual void ShowProgress(const std::string &message, int maximum, int startPosition) = 0;
    virtual void StepProgress(int steps) = 0;
    virtual void CloseProgress() = 0;
};
