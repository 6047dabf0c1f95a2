#pragma once

#include "server/MessageWindow.h"

#include <string>
#include <vector>

// Message windows that only write down what is done to them: "show <caption>|<text>",
// "caption <caption>", "text <text>", "repaint", "close".
class RecordingMessageWindows : public MessageWindowFactory
{
public:
    RecordingMessageWindows() { SetMessageWindowFactory(this); }
    ~RecordingMessageWindows() override { SetMessageWindowFactory(nullptr); }

    std::vector<std::string> events;

    std::unique_ptr<MessageWindow> Show(const std::string &caption,
                                        const std::string &text) override
    {
        events.push_back("show " + caption + "|" + text);
        return std::make_unique<Window>(events);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto &event : events)
            if (event.rfind("text ", 0) == 0)
                texts.push_back(event.substr(5));
        return texts;
    }

private:
    class Window : public MessageWindow
    {
    public:
        explicit Window(std::vector<std::string> &events) : m_events(events) { }
        ~Window() override { m_events.push_back("close"); }
        void SetCaption(const std::string &caption) override
        {
            m_events.push_back("caption " + caption);
        }
        void SetText(const std::string &text) override { m_events.push_back("text " + text); }
        void Repaint() override { m_events.push_back("repaint"); }

    private:
        std::vector<std::string> &m_events;
    };
};
