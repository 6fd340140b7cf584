#include "ui/widgets/TStatusBar.h"

#include "ui/Accessibility.h"
#include "ui/DesignedSize.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

namespace {

// Holds a text panel's label without a layout of its own. A label tells its
// layout of every new text, and that news climbs from layout to layout up to
// the page control, which then repaints the whole page: a status text written
// for every step of a run would repaint the tab each time. Here the news stops
// at the holder, and only the label is repainted.
class TPanelHolder final : public QWidget {
public:
    TPanelHolder(QLabel *label, QWidget *parent) : QWidget(parent), m_label(label) { label->setParent(this); }
    QSize sizeHint() const override { return {m_label->minimumWidth(), m_label->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { m_label->setGeometry(rect()); }

private:
    QLabel *m_label;
};

} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(2);
    // Panels sit at the left; a bar without a stretching panel ends in space.
    m_layout->addStretch(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TStatusBar::Add(PanelKind kind, QWidget *widget, int width, QLabel *label) {
    if (width > 0)
        widget->setFixedWidth(qvx::Designed(width));
    // A gauge is named after the label panel before it ("Scan", "DNS").
    if (kind == PanelKind::Gauge)
        widget->setAccessibleName(!m_panels.empty() && m_panels.back().kind == PanelKind::Label
                                      ? qvx::SpokenCaption(m_panels.back().label->text())
                                      : QStringLiteral("Progress"));
    m_layout->insertWidget(m_layout->count() - 1, widget, width > 0 || kind == PanelKind::Label ? 0 : 1);
    m_panels.push_back({kind, widget, label});
    return int(m_panels.size()) - 1;
}

QWidget *TStatusBar::TextPanel(Qt::Alignment alignment, const QString &text, QLabel **label) {
    auto *panelLabel = new QLabel(text);
    panelLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panelLabel->setAlignment(alignment | Qt::AlignVCenter);
    *label = panelLabel;
    return new TPanelHolder(panelLabel, this);
}

int TStatusBar::AddLabel(const QString &text) {
    auto *label = new QLabel(text, this);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return Add(PanelKind::Label, label, 0, label);
}

int TStatusBar::AddText(int width, Qt::Alignment alignment, const QString &text) {
    QLabel *label = nullptr;
    QWidget *panel = TextPanel(alignment, text, &label);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (width == 0)
        label->setMinimumWidth(qvx::Designed(40));
    panel->setSizePolicy(width > 0 ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
    return Add(PanelKind::Text, panel, width, label);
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
    QLabel *label = nullptr;
    QWidget *panel = TextPanel(Qt::AlignHCenter, QString(), &label);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int index = Add(PanelKind::DateTime, panel, width, label);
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
            panel.label->setText(now);
}

TStatusBar::PanelKind TStatusBar::Kind(int index) const {
    return m_panels.at(size_t(index)).kind;
}

void TStatusBar::SetPanelText(int index, const QString &text) {
    if (index < 0 || index >= PanelCount())
        return;
    const Panel &panel = m_panels[size_t(index)];
    if (QLabel *label = panel.label) {
        label->setText(text);
        // A text wider than its panel can still be read whole.
        if (panel.kind == PanelKind::Text)
            label->setToolTip(text);
    }
}

QString TStatusBar::PanelText(int index) const {
    if (index < 0 || index >= PanelCount())
        return {};
    if (const QLabel *label = m_panels[size_t(index)].label)
        return label->text();
    return {};
}

QLabel *TStatusBar::PanelLabel(int index) const {
    return index >= 0 && index < PanelCount() ? m_panels[size_t(index)].label : nullptr;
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
