#include "settings/gui/CaptionFit.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A dialog laid out at fixed places like the backup dialog: a label and an edit across the width,
// a check box at the left margin, two buttons standing at the right edge.
struct FixedDialog
{
    QDialog dialog;
    QLabel *label = new QLabel(QStringLiteral("Zielordner"), &dialog);
    QLineEdit *edit = new QLineEdit(&dialog);
    QCheckBox *check = new QCheckBox(&dialog);
    QToolButton *start = new QToolButton(&dialog);
    QToolButton *cancel = new QToolButton(&dialog);

    FixedDialog(const QString &checkText, const QString &buttonText, int buttonWidth)
    {
        dialog.setFixedSize(300, 90);
        label->setGeometry(8, 4, 284, 16);
        edit->setGeometry(8, 20, 284, 21);
        check->setText(checkText);
        check->setGeometry(8, 44, 284, 17);
        start->setText(QStringLiteral("&Starten"));
        start->setGeometry(300 - 8 - 2 * buttonWidth - 4, 62, buttonWidth, 26);
        cancel->setText(buttonText);
        cancel->setGeometry(300 - 8 - buttonWidth, 62, buttonWidth, 26);
    }
};

int textWidth(const QWidget &widget, const QString &text)
{
    return widget.fontMetrics().horizontalAdvance(text);
}

TEST(FitCaptionsInPlace, KeepsTheGivenPlacesWhereEveryCaptionFits)
{
    FixedDialog fits(QStringLiteral("Struktur"), QStringLiteral("&Nein"), 120);
    const QRect start = fits.start->geometry();
    const QRect cancel = fits.cancel->geometry();
    FitCaptionsInPlace(fits.dialog);
    EXPECT_EQ(fits.dialog.size(), QSize(300, 90));
    EXPECT_EQ(fits.dialog.minimumSize(), fits.dialog.maximumSize()) << "fixed";
    EXPECT_EQ(fits.start->geometry(), start);
    EXPECT_EQ(fits.cancel->geometry(), cancel);
    EXPECT_EQ(fits.edit->geometry(), QRect(8, 20, 284, 21));
}

TEST(FitCaptionsInPlace, ButtonsAtTheRightEdgeGrowToTheLeftWhileThereIsRoom)
{
    const QString caption = QStringLiteral("&Abbrechen der Sicherung");
    FixedDialog dialog(QStringLiteral("Struktur"), caption, 50);
    const int needed = dialog.cancel->sizeHint().width();
    ASSERT_GT(needed, 50);
    ASSERT_LT(needed + dialog.start->sizeHint().width() + 4, 284) << "room enough";
    FitCaptionsInPlace(dialog.dialog);
    EXPECT_EQ(dialog.dialog.width(), 300);
    EXPECT_EQ(dialog.cancel->geometry(), QRect(292 - needed, 62, needed, 26));
    EXPECT_EQ(dialog.start->geometry().right(), 292 - needed - 4 - 1) << "the gap stays";
    EXPECT_GE(dialog.start->width(), dialog.start->sizeHint().width());
}

TEST(FitCaptionsInPlace, AWiderRowWidensTheWindowAndWhatReachedItsRightEdge)
{
    const QString caption = QStringLiteral("Verzeichnisstruktur erzeugen und die Sicherung prüfen");
    FixedDialog dialog(caption, QStringLiteral("&Nein"), 60);
    const int needed = dialog.check->sizeHint().width();
    ASSERT_GT(needed, 284);
    ASSERT_GT(needed, textWidth(*dialog.check, caption));
    FitCaptionsInPlace(dialog.dialog);
    const int width = 8 + needed + 8; // the right margin stays
    EXPECT_EQ(dialog.dialog.size(), QSize(width, 90));
    EXPECT_EQ(dialog.dialog.minimumSize(), dialog.dialog.maximumSize()) << "fixed";
    EXPECT_EQ(dialog.check->geometry(), QRect(8, 44, needed, 17));
    EXPECT_EQ(dialog.edit->geometry(), QRect(8, 20, needed, 21)) << "stretched";
    EXPECT_EQ(dialog.label->geometry(), QRect(8, 4, needed, 16));
    EXPECT_EQ(dialog.cancel->geometry().right(), width - 8 - 1) << "still at the right edge";
    EXPECT_EQ(dialog.start->geometry().right(), dialog.cancel->x() - 4 - 1);
}

TEST(FitWindowToLayout, GrowsAFixedWindowOnlyAsFarAsItsCaptionsNeed)
{
    QDialog dialog;
    auto *row = new QHBoxLayout(&dialog);
    auto *button = new QToolButton(&dialog);
    button->setMinimumWidth(40); // a given width too small for the caption
    row->addWidget(new QLabel(QStringLiteral("Ausgabedatei"), &dialog));
    row->addWidget(button);
    FitWindowToLayout(dialog, QSize(200, 50));
    EXPECT_EQ(dialog.size(), QSize(200, 50)) << "no caption yet";

    button->setText(QStringLiteral("Eine sehr lange Beschriftung, die nicht in die Breite passt"));
    FitWindowToLayout(dialog, QSize(200, 50));
    EXPECT_GE(button->minimumWidth(), button->sizeHint().width());
    EXPECT_GT(dialog.width(), 200);
    EXPECT_EQ(dialog.width(), dialog.minimumSizeHint().width());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed";
    dialog.show();
    EXPECT_GE(button->width(), button->sizeHint().width());
}

} // namespace
