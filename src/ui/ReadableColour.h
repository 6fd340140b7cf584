#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Colours that stay readable on any palette, light or dark: a colour the
// window was designed with (a red error text, a lime bar, a lime or red
// status background) is kept where it stands out from what it is drawn on,
// and otherwise replaced by a darker or lighter shade of the same hue that
// does.
namespace qvx {

// Contrast enough for text (WCAG 2: 4.5 to 1) and for marks such as bars and
// lines (3 to 1).
constexpr double kTextContrast = 4.5;
constexpr double kMarkContrast = 3.0;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// `colour` where it has `minimum` contrast with `against`; otherwise the
// shade of its hue, as little darker or lighter as it takes, that has.
QColor ReadableColour(const QColor &colour, const QColor &against, double minimum = kTextContrast);

// Sets `role` of `widget`'s palette to `colour` made readable against the
// palette's `against` role, in every colour group.
void SetReadableColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour,
                       QPalette::ColorRole against, double minimum = kTextContrast);

} // namespace qvx
