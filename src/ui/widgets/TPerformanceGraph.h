#pragma once

#include <QColor>
#include <QWidget>

#include <deque>

// A small scrolling bar graph: each data point is one bar of its own colour,
// as wide as the step size at the time it was added; new bars enter at the
// right and older ones scroll out at the left. The scale follows the largest
// value still shown.
class TPerformanceGraph final : public QWidget {
    Q_OBJECT

public:
    explicit TPerformanceGraph(QWidget *parent = nullptr);

    // Horizontal distance between two bars, in pixels.
    void SetStepSize(int step) { m_step = qMax(1, step); }
    int StepSize() const { return m_step; }
    void SetGridSize(int grid) { m_grid = qMax(1, grid); }
    void SetForeColor(const QColor &color) { m_foreColor = color; }
    void SetGridLines(bool on) { m_gridLines = on; }

    void AddPoint(const QColor &color, double value);
    // Scrolls and repaints with the points added so far.
    void Update();
    int PointCount() const { return int(m_points.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Point {
        QColor color;
        double value;
        int step;
    };
    std::deque<Point> m_points;
    int m_step = 2;
    int m_grid = 2;
    QColor m_foreColor = Qt::green;
    bool m_gridLines = false;
};
