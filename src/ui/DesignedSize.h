#pragma once

#include <QSize>

class QFont;

// The window's pixel sizes (the window itself, column widths, status panels,
// edits, the ping graph) were designed for an 8-point interface font: about
// 5.75 pixels a letter on average and 13 pixels a line. Where the interface
// font is larger, every designed size grows by the ratio of that font to the
// designed one, so what fitted at the designed font fits at this one; a font
// no larger keeps the sizes as designed.
namespace qvx {

// The ratio for `font` (at least 1).
double DesignRatio(const QFont &font);
// The ratio for the application's font.
double DesignRatio();
// A designed width or height in pixels, for the application's font.
int Designed(int pixels);
QSize Designed(const QSize &size);

} // namespace qvx
