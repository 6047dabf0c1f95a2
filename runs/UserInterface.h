#pragma once

#include <cstdint>
#include <string>

// What core needs of the windowing side: modal message boxes, the progress window and letting the
// application process its pending messages. The gui implements it with Qt; the command-line tool
// with the terminal; suites with recorders.
class UserInterface
{
public:
    enum class MessageKind { Warning, Error, Information, Confirmation };
    // YesNo has Yes as its default button; YesNoDefaultNo, for questions before something that
    // cannot be undone, has No. YesNoCancel adds "Abbrechen" (answered Cancel, also by Escape),
    // which takes back the request that raised the question; its default is No.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~UserInterface() = default;

    virtual Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) = 0;

    // Lets the application handle everything that is pending, user input included.
    virtual void ProcessPendingMessages() = 0;
    // Repaints and runs timers, but takes no user input except in the progress window (its
    // "&Abbrechen"): used while a tool runs.
    virtual void RepaintWhileWaiting() = 0;

    virtual void ShowProgress(const std::string &message, int maximum, int startPosition) = 0;
    virtual void StepProgress(int steps) = 0;
    virtual void CloseProgress() = 0;
    // The step that runs now (the database being worked on, then each tool's step), for the
    // progress window; nothing where there is none.
    virtual void ShowProgressStep(const std::string &step) { (void)step; }
    // The run of the open progress is expected to take about as long as the last such run did.
    virtual void ExpectProgressDuration(std::int64_t milliseconds) { (void)milliseconds; }
};
