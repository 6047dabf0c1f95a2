#include "server/MessageWindow.h"

namespace {

MessageWindowFactory *g_factory = nullptr;
std::unique_ptr<MessageWindow> g_window;

} // namespace

void SetMessageWindowFactory(MessageWindowFactory *factory)
{
    g_window.reset();
    g_factory = factory;
}

void ShowMessageWindow(const std::string &caption, const std::string &text)
{
    if (g_window || !g_factory)
        return;
    g_window = g_factory->Show(caption, text);
}

void UpdateMessageWindow(const std::string &caption, const std::string &text)
{
    if (!g_window) {
        ShowMessageWindow(caption, text);
        return;
    }
    g_window->SetCaption(caption);
    if (!text.empty())
        g_window->SetText(text);
    g_window->Repaint();
}

void CloseMessageWindow()
{
    g_window.reset();
}

bool MessageWindowIsShown()
{
    return g_window != nullptr;
}
