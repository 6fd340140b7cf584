#include "ui/DesignedSize.h"

#include <QApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace qvx {

namespace {

// The designed font's average letter and line, in pixels.
constexpr double kDesignedLetterWidth = 5.75;
constexpr double kDesignedLineHeight = 13.0;

} // namespace

double DesignRatio(const QFont &font) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(letters) / double(letters.size()) / kDesignedLetterWidth;
    const double height = metrics.height() / kDesignedLineHeight;
    return std::max({1.0, width, height});
}

double DesignRatio() {
    // Measured once per font: the sizes of one window are all set in a row.
    static QString measuredFont;
    static double ratio = 1.0;
    const QFont font = QApplication::font();
    const QString key = font.key();
    if (key != measuredFont) {
        measuredFont = key;
        ratio = DesignRatio(font);
    }
    return ratio;
}

int Designed(int pixels) {
    return int(std::lround(pixels * DesignRatio()));
}

QSize Designed(const QSize &size) {
    return {Designed(size.width()), Designed(size.height())};
}

} // namespace qvx
