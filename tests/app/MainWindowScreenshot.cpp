// Shows the main window the way a user sees it after a first action and saves a picture of it.
// scripts/screenshot.sh runs it under Xvfb in a folder that holds the two settings files.
//
// Usage: wk_main_window_screenshot <picture.png> [database] [action] [fortschritt]
//   database     typed into the database combo before the action runs
//   action       name of the action to run first, e.g. acDoValidate; when it opens a dialog (the
//                backup dialog of acDoBackup), the picture shows that dialog, which is then
//                cancelled
//   fortschritt  the picture shows the progress window once the action's run has taken three
//                seconds; the run is then cancelled with "Abbrechen"

#include "app/gui/TfmMain.h"

#include "runs/gui/ProgressWindow.h"
#include "support/ScreenshotSession.h"

#include <QAbstractButton>
#include <QAction>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <iostream>
#include <string>

namespace {

constexpr qint64 kProgressPictureAfterMilliseconds = 3000;

// Takes the picture of the progress window during the run, then answers its "Abbrechen" and the
// question that follows with Ja.
void pictureProgressWindow(QObject &context, const QString &picture, int &result)
{
    auto *watch = new QTimer(&context);
    auto *running = new QElapsedTimer;
    running->start();
    QObject::connect(watch, &QTimer::timeout, &context, [watch, running, picture, &result] {
        ProgressWindow *progress = ProgressWindow::Current();
        if (!progress || !progress->isVisible()
            || running->elapsed() < kProgressPictureAfterMilliseconds)
            return;
        watch->stop();
        delete running;
        result = progress->grab().save(picture) ? 0 : 1;
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == QStringLiteral("&Ja"))
                        button->click();
        });
        progress->CancelButton()->click();
    });
    watch->start(100);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::cerr << "Aufruf: " << argv[0] << " <bild.png> [datenbank] [aktion]\n";
        return 2;
    }
    ScreenshotSession session(argc, argv);
    QApplication &application = session.Application();

    const QString picture = QString::fromLocal8Bit(argv[1]);
    int result = 1;
    {
        TfmMain window;
        window.show();
        if (argc > 2)
            window.findChild<QComboBox *>(QStringLiteral("cbDatabase"))
                ->setEditText(QString::fromLocal8Bit(argv[2]));
        bool dialogTaken = false;
        QTimer::singleShot(300, &window, [&] {
            QTimer::singleShot(300, &window, [&] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    result = dialog->grab().save(picture) ? 0 : 1;
                    dialogTaken = true;
                    dialog->reject();
                }
            });
            const bool progressPicture = argc > 4 && std::string(argv[4]) == "fortschritt";
            if (progressPicture)
                pictureProgressWindow(window, picture, result);
            if (argc > 3) {
                if (auto *action = window.findChild<QAction *>(QString::fromLocal8Bit(argv[3])))
                    action->trigger();
            }
            if (progressPicture) {
                application.quit();
                return;
            }
            if (dialogTaken) {
                application.quit();
                return;
            }
            QTimer::singleShot(300, &window, [&] {
                result = window.grab().save(picture) ? 0 : 1;
                application.quit();
            });
        });
        application.exec();
    }
    if (result == 0)
        std::cout << "Bild gespeichert: " << argv[1] << '\n';
    return result;
}
