#include "runs/gui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <cstdint>

namespace {

class ProgressWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ProgressWindow::CloseProgress();
        QApplication::processEvents();
    }
    std::uint32_t now = 1000;
    ProgressEstimate::Clock clock = [this] { return now; };
};

TEST_F(ProgressWindowTest, OpensWithItsCaptionSizesAndTexts)
{
    ProgressWindow::ShowProgress("Bitte warten...", 40, 3, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fortschritt"));
    EXPECT_EQ(window->size(), QSize(247, 74));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(window->MessageLabel()->objectName(), QStringLiteral("laMSG"));
    EXPECT_EQ(window->MessageLabel()->text(), QStringLiteral("Bitte warten..."));
    EXPECT_EQ(window->MessageLabel()->geometry().topLeft(), QPoint(4, 4));
    EXPECT_EQ(window->MessageLabel()->height(), 13);
    EXPECT_EQ(window->RemainingTimeLabel()->text(), QStringLiteral("Verbleibende Zeit: unbekannt"));
    EXPECT_EQ(window->RemainingTimeLabel()->geometry().topLeft(), QPoint(4, 24));
    EXPECT_EQ(window->ProgressBar()->geometry(), QRect(4, 44, 237, 21));
    EXPECT_EQ(window->ProgressBar()->maximum(), 40);
    EXPECT_EQ(window->ProgressBar()->value(), 3);
}

TEST_F(ProgressWindowTest, StepsMoveTheBarAndRefreshTheEstimate)
{
    ProgressWindow::ShowProgress("Bitte warten...", 40, 0, clock);
    ProgressWindow *window = ProgressWindow::Current();
    ASSERT_NE(window, nullptr);
    ProgressWindow::StepProgress(1);
    EXPECT_EQ(window->RemainingTimeLabel()->text(), QStringLiteral("Verbleibende Zeit: ?"));
    now += 20000;
    ProgressWindow::StepProgress(9);
    EXPECT_EQ(window->ProgressBar()->value(), 10);
    EXPECT_EQ(window->RemainingTimeLabel()->text(),
              QStringLiteral("Verbleibende Zeit: 60 Sekunden"));
    ProgressWindow::StepProgress(100);
    EXPECT_EQ(window->ProgressBar()->value(), 40);
}

TEST_F(ProgressWindowTest, OnlyOneWindowAtATimeAndNoneWithoutSteps)
{
    ProgressWindow::ShowProgress("nichts", 0, 0, clock);
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    ProgressWindow::StepProgress(1); // nothing open: nothing happens
    ProgressWindow::CloseProgress();

    ProgressWindow::ShowProgress("erstes", 5, 0, clock);
    QPointer<ProgressWindow> first = ProgressWindow::Current();
    ProgressWindow::ShowProgress("zweites", 9, 0, clock);
    EXPECT_EQ(ProgressWindow::Current(), first.data());
    EXPECT_EQ(first->MessageLabel()->text(), QStringLiteral("erstes"));
    EXPECT_EQ(first->ProgressBar()->maximum(), 5);

    ProgressWindow::CloseProgress();
    EXPECT_EQ(ProgressWindow::Current(), nullptr);
    EXPECT_FALSE(first->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "released once its pending messages are handled";
}

} // namespace
