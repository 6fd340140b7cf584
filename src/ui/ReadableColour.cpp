#include "ui/ReadableColour.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qvx {

namespace {

// Relative luminance (WCAG 2, sRGB).
double Luminance(const QColor &colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor &colour, const QColor &against, double minimum) {
    if (ContrastRatio(colour, against) >= minimum)
        return colour;
    // Towards black on a light ground, towards white on a dark one: whichever
    // end stands out more from the ground. The shade keeps hue and saturation;
    // the least change of lightness that reaches the contrast is found by
    // halving the interval between the colour and that end.
    const bool darker = ContrastRatio(Qt::black, against) >= ContrastRatio(Qt::white, against);
    const QColor hsl = colour.toHsl();
    const auto shade = [&](double lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF());
    };
    double near = hsl.lightnessF();
    double far = darker ? 0.0 : 1.0;
    if (ContrastRatio(shade(far), against) < minimum)
        return shade(far).toRgb(); // no shade of any hue does better
    for (int step = 0; step < 16; ++step) {
        const double middle = (near + far) / 2;
        (ContrastRatio(shade(middle), against) >= minimum ? far : near) = middle;
    }
    return shade(far).toRgb();
}

void SetReadableColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour,
                       QPalette::ColorRole against, double minimum) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, ReadableColour(colour, palette.color(group, against), minimum));
    widget->setPalette(palette);
}

} // namespace qvx
