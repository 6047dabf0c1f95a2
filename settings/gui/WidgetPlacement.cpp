#include "settings/gui/WidgetPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

WidgetPlacement::WidgetPlacement(QWidget &widget, std::string formName, Border border)
    : m_widget(widget), m_formName(std::move(formName)), m_border(border)
{
}

int WidgetPlacement::Left() const
{
    return m_widget.x();
}

int WidgetPlacement::Top() const
{
    return m_widget.y();
}

int WidgetPlacement::Width() const
{
    return m_widget.width();
}

int WidgetPlacement::Height() const
{
    return m_widget.height();
}

void WidgetPlacement::SetLeft(int left)
{
    m_widget.move(left, m_widget.y());
}

void WidgetPlacement::SetTop(int top)
{
    m_widget.move(m_widget.x(), top);
}

void WidgetPlacement::SetWidth(int width)
{
    m_widget.resize(width, m_widget.height());
}

void WidgetPlacement::SetHeight(int height)
{
    m_widget.resize(m_widget.width(), height);
}

ScreenSizes WidgetPlacement::Screens() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // Without any screen the window is placed as on a small common one.
        return {1024, 768, 1024, 768};
    }
    const QSize primary = screen->size();
    const QSize desktop = screen->virtualSize();
    return {primary.width(), primary.height(), desktop.width(), desktop.height()};
}
