#include "ui/widgets/TPerformanceGraph.h"

#include "ui/DesignedSize.h"
#include "ui/ReadableColour.h"

#include <QPainter>

#include <algorithm>

namespace {

// The graph is drawn on black whatever the palette; a bar of any colour
// stands out from it.
const QColor kGround = Qt::black;

} // namespace

TPerformanceGraph::TPerformanceGraph(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(qvx::Designed(12));
    setAccessibleName(QStringLiteral("Performance graph"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPerformanceGraph::AddPoint(const QColor &color, double value) {
    m_points.push_back({color, value, m_step});
    // Only what fits on the widget at the smallest step is ever drawn.
    const size_t keep = size_t(qMax(width(), 100)) + 1;
    while (m_points.size() > keep)
        m_points.pop_front();
}

void TPerformanceGraph::Update() {
    update();
}

void TPerformanceGraph::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), kGround);
    if (m_gridLines) {
        painter.setPen(QColor(0, 80, 0));
        for (int x = width() - 1; x >= 0; x -= m_grid * 4)
            painter.drawLine(x, 0, x, height());
    }
    // The bars that fit, newest at the right.
    size_t visible = 0;
    double top = 0;
    for (int x = width(); visible < m_points.size() && x > 0; ++visible) {
        const Point &point = m_points[m_points.size() - 1 - visible];
        top = std::max(top, point.value);
        x -= point.step;
    }
    if (top <= 0)
        top = 1;
    int right = width();
    for (size_t i = 0; i < visible; ++i) {
        const Point &point = m_points[m_points.size() - 1 - i];
        const int h = int(point.value / top * (height() - 1));
        painter.fillRect(QRect(right - point.step, height() - h, point.step, h),
                         qvx::ReadableColour(point.color, kGround, qvx::kMarkContrast));
        right -= point.step;
    }
}
