#pragma once

#include "runs/UserInterface.h"

#include <functional>

class QWidget;

// The user interface of the desktop program: German message boxes, Qt's event processing and the
// one progress window. TfmMain owns one and hands it to the maintenance context.
class QtUserInterface : public UserInterface
{
public:
    // Message boxes are centred on parent (or on the screen when there is none); the progress
    // window belongs to parent.
    explicit QtUserInterface(QWidget *parent = nullptr) : m_parent(parent) { }
    void SetParent(QWidget *parent) { m_parent = parent; }

    Answer ShowMessage(MessageKind kind, const std::string &text, Buttons buttons) override;
    void ProcessPendingMessages() override;
    void RepaintWhileWaiting() override;
    void ShowProgress(const std::string &message, int maximum, int startPosition) override;
    void StepProgress(int steps) override;
    void CloseProgress() override;
    void ShowProgressStep(const std::string &step) override;
    void ExpectProgressDuration(std::int64_t milliseconds) override;

    // Progress windows opened from now on offer "&Abbrechen", which calls onCancel.
    void SetCancelHandler(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }

private:
    QWidget *m_parent;
    std::function<void()> m_onCancel;
};
