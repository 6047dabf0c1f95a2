#include "controls/gui/CalendarDropDown.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

CalendarDropDown::CalendarDropDown(QWidget *owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint), m_calendar(new QCalendarWidget(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setGridVisible(true);
    connect(m_calendar, &QCalendarWidget::clicked, this, &CalendarDropDown::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &CalendarDropDown::pick);
}

void CalendarDropDown::PopUp(const QDate &date, const QPoint &topLeft)
{
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    move(topLeft);
    show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void CalendarDropDown::pick(const QDate &date)
{
    hide();
    emit DatePicked(date);
}
