// Shows the main window the way a user sees it after a first action and saves a picture of it.
// scripts/screenshot.sh runs it under Xvfb in a folder that holds the two settings files.
//
// Usage: wk_main_window_screenshot <picture.png> [database] [action]
//   database  typed into the database combo before the action runs
//   action    name of the action to run first, e.g. acDoValidate; when it opens a dialog (the
//             backup dialog of acDoBackup), the picture shows that dialog, which is then cancelled

#include "app/TfmMain.h"

#include "support/ScreenshotSession.h"
#include <QAction>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include <iostream>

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
            if (argc > 3) {
                if (auto *action = window.findChild<QAction *>(QString::fromLocal8Bit(argv[3])))
                    action->trigger();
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
