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

    std::string FormName() const override { return m_formName; }
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    bool HasResizableBorder() const override { return m_border == Border::Resizable; }
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    ScreenSizes Screens() const override;

private:
    QWidget &m_widget;
    std::string m_formName;
    Border m_border;
};
