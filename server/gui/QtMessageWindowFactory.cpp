#include "server/gui/QtMessageWindowFactory.h"

#include "server/gui/MessageWindowDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

// One shown dialog; letting it go hides the dialog and deletes it once pending events are handled.
class QtMessageWindow : public MessageWindow
{
public:
    explicit QtMessageWindow(MessageWindowDialog *dialog) : m_dialog(dialog) { }
    ~QtMessageWindow() override
    {
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
        }
    }

    void SetCaption(const std::string &caption) override
    {
        if (m_dialog)
            m_dialog->setWindowTitle(QString::fromLocal8Bit(caption));
    }
    void SetText(const std::string &text) override
    {
        if (m_dialog)
            m_dialog->laMSG()->setText(QString::fromLocal8Bit(text));
    }
    // The service blocks between its lines: the program's windows are repainted here as while a
    // tool runs (paint and timer events, no user input).
    void Repaint() override
    {
        if (m_dialog)
            m_dialog->repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QPointer<MessageWindowDialog> m_dialog;
};

} // namespace

std::unique_ptr<MessageWindow> QtMessageWindowFactory::Show(const std::string &caption,
                                                            const std::string &text)
{
    auto *dialog
        = new MessageWindowDialog(QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text));
    dialog->show();
    dialog->repaint();
    QApplication::processEvents();
    return std::make_unique<QtMessageWindow>(dialog);
}
