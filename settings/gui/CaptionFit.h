#pragma once

#include <QSize>

class QWidget;

// Captions on this platform's fonts. The windows keep their given pixel sizes as long as every
// caption fits; where one does not, the control and, if need be, the window grow as little as
// needed.

// The width a label, button or check box needs to show its whole caption (its size hint's width);
// 0 for a widget without a caption, a tool button that shows only its picture, a label that wraps
// its words, and any other widget.
int CaptionWidth(const QWidget &widget);

// For a window whose controls stand at fixed places (no layout): widens each captioned child that
// is narrower than its caption. Controls in one row keep their order and their gaps: a row that
// begins at the left margin grows to the right, a row of buttons standing at the right edge grows
// to the left while there is room. The window widens when a row no longer fits; then controls
// that reached the right edge (edit fields, full-width captions) stretch with it and rows at the
// right edge move with it. Fixes the window at its resulting size.
void FitCaptionsInPlace(QWidget &window);

// For a window with a layout: no captioned control may be squeezed below its caption's width, and
// the window is fixed at `given` or at what its layout then needs, whichever is larger in each
// direction.
void FitWindowToLayout(QWidget &window, QSize given);
