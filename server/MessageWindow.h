#pragma once

#include <memory>
#include <string>

// The small window that shows a backup service's progress lines while the service runs. Core keeps
// the one window that may exist and the rules for showing, updating and closing it; the gui
// supplies the window itself through a factory. Without a factory (command-line tool) nothing is
// shown.
class MessageWindow
{
public:
    // Destroying the window hides it and hands it over for destruction once pending events are
    // handled.
    virtual ~MessageWindow() = default;

    virtual void SetCaption(const std::string &caption) = 0;
    virtual void SetText(const std::string &text) = 0;
    virtual void Repaint() = 0;
};

class MessageWindowFactory
{
public:
    virtual ~MessageWindowFactory() = default;

    // Creates a window with the caption and text, shows it without making it modal and draws it at
    // once.
    virtual std::unique_ptr<MessageWindow> Show(const std::string &caption, const std::string &text)
        = 0;
};

// Installs the factory the gui provides (nullptr removes it). The factory must outlive its use.
void SetMessageWindowFactory(MessageWindowFactory *factory);

// Shows a message window unless one exists already.
void ShowMessageWindow(const std::string &caption, const std::string &text);
// Sets the caption and, unless the text is empty, the text of the window (showing one if none
// exists), then repaints it.
void UpdateMessageWindow(const std::string &caption, const std::string &text);
// Closes the window; nothing happens when none is shown.
void CloseMessageWindow();
bool MessageWindowIsShown();
