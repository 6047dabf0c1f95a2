#pragma once

#include <QFont>

// The font of the program's windows: their pixel sizes are made for an 8-point sans serif of
// average width.
QFont FormFont();
