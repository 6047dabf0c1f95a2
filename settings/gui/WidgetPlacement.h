#pragma once

#include "settings/WindowPlacement.h"

class QWidget;

// A Qt window for window placement. Position is the window's outer position (QWidget::pos), size
// its inner size (QWidget::size), so that saving and restoring give the same place. The primary
// screen and the desktop come from QScreen.
class WidgetPlacement : public PlaceableWindow
{
public:
    enum class Border { Resizable, Fixed };

    WidgetPlacement(QWidget &widget, std::string formName, Border border);

    std::string formName() const override { return m_formName; }
    int left() const override;
    int top() const override;
    int width() const override;
    int height() const override;
    bool hasResizableBorder() const override { return m_border == Border::Resizable; }
    void setLeft(int left) override;
    void setTop(int top) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    ScreenSizes screenSizes() const override;

private:
    QWidget &m_widget;
    std::string m_formName;
    Border m_border;
};
