#include "app/widgets/TStatusBar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(2);
    // Panels sit at the left; a bar without a stretching panel ends in space.
    m_layout->addStretch(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TStatusBar::Add(PanelKind kind, QWidget *widget, int width) {
    if (width > 0)
        widget->setFixedWidth(width);
    m_layout->insertWidget(m_layout->count() - 1, widget, width > 0 || kind == PanelKind::Label ? 0 : 1);
    m_panels.push_back({kind, widget});
    return int(m_panels.size()) - 1;
}

int TStatusBar::AddLabel(const QString &text) {
    auto *label = new QLabel(text, this);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return Add(PanelKind::Label, label, 0);
}

int TStatusBar::AddText(int width, Qt::Alignment alignment, const QString &text) {
    auto *label = new QLabel(text, this);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (width == 0)
        label->setMinimumWidth(40);
    label->setSizePolicy(width > 0 ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Preferred);
    return Add(PanelKind::Text, label, width);
}

int TStatusBar::AddGauge(int width) {
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(16);
    return Add(PanelKind::Gauge, bar, width);
}

int TStatusBar::AddDateTime(int width) {
    auto *label = new QLabel(this);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    const int index = Add(PanelKind::DateTime, label, width);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TStatusBar::TickClock);
    timer->start(1000);
    TickClock();
    return index;
}

int TStatusBar::AddWidget(QWidget *widget, int width) {
    widget->setParent(this);
    return Add(PanelKind::Widget, widget, width);
}

void TStatusBar::TickClock() {
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    for (const Panel &panel : m_panels)
        if (panel.kind == PanelKind::DateTime)
            static_cast<QLabel *>(panel.widget)->setText(now);
}

TStatusBar::PanelKind TStatusBar::Kind(int index) const {
    return m_panels.at(size_t(index)).kind;
}

void TStatusBar::SetPanelText(int index, const QString &text) {
    if (index < 0 || index >= PanelCount())
        return;
    const Panel &panel = m_panels[size_t(index)];
    if (auto *label = qobject_cast<QLabel *>(panel.widget)) {
        label->setText(text);
        // A text wider than its panel can still be read whole.
        if (panel.kind == PanelKind::Text)
            label->setToolTip(text);
    }
}

QString TStatusBar::PanelText(int index) const {
    if (index < 0 || index >= PanelCount())
        return {};
    if (auto *label = qobject_cast<QLabel *>(m_panels[size_t(index)].widget))
        return label->text();
    return {};
}

QProgressBar *TStatusBar::Gauge(int index) const {
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return qobject_cast<QProgressBar *>(m_panels[size_t(index)].widget);
}

void TStatusBar::SetGauge(int index, int percent) {
    if (auto *bar = Gauge(index))
        bar->setValue(qBound(0, percent, 100));
}

int TStatusBar::GaugeValue(int index) const {
    auto *bar = Gauge(index);
    return bar ? bar->value() : -1;
}
