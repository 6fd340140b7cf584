#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QHBoxLayout;

// A multi-panel status bar: fixed-text label panels, text panels written by
// the tools, progress gauges and a live date-time panel, addressed by index.
class TStatusBar final : public QWidget {
    Q_OBJECT

public:
    enum class PanelKind { Label, Text, Gauge, DateTime, Widget };

    explicit TStatusBar(QWidget *parent = nullptr);

    // A label panel has no bevel and fits its text.
    int AddLabel(const QString &text);
    // width 0 stretches; alignment is Qt::AlignLeft or Qt::AlignHCenter.
    int AddText(int width = 0, Qt::Alignment alignment = Qt::AlignLeft, const QString &text = QString());
    int AddGauge(int width);
    int AddDateTime(int width);
    // A panel that holds a widget of the tool's own (the ping graph); the bar
    // takes ownership.
    int AddWidget(QWidget *widget, int width);

    int PanelCount() const { return int(m_panels.size()); }
    PanelKind Kind(int index) const;
    // Writing a text does not force a repaint: it is painted with the next frame.
    void SetPanelText(int index, const QString &text);
    QString PanelText(int index) const;
    // The label that shows a panel's text; null for a gauge or a widget.
    QLabel *PanelLabel(int index) const;
    QProgressBar *Gauge(int index) const;
    void SetGauge(int index, int percent);
    int GaugeValue(int index) const;

private:
    struct Panel {
        PanelKind kind;
        QWidget *widget;
        QLabel *label; // the panel's text, when it has one
    };
    int Add(PanelKind kind, QWidget *widget, int width, QLabel *label = nullptr);
    // A sunken text panel whose text changes repaint only the panel itself.
    QWidget *TextPanel(Qt::Alignment alignment, const QString &text, QLabel **label);
    void TickClock();

    QHBoxLayout *m_layout;
    std::vector<Panel> m_panels;
};
