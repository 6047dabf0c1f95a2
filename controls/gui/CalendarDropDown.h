#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

// The drop-down month calendar of a date field: a borderless popup holding a month calendar with
// week numbers. Escape or a click elsewhere closes it without effect; picking a day closes it and
// reports the date.
class CalendarDropDown : public QFrame
{
    Q_OBJECT

public:
    explicit CalendarDropDown(QWidget *owner);

    // Shows the month of the date with the date selected, its top left corner at the point.
    void PopUp(const QDate &date, const QPoint &topLeft);
    QCalendarWidget *Calendar() const { return m_calendar; }

signals:
    void DatePicked(const QDate &date);

private:
    void pick(const QDate &date);

    QCalendarWidget *m_calendar;
};
