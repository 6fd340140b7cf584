#include "ui/ToolTab.h"

#include "ui/ToolHost.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

TToolTab::TToolTab(TTool tool, TToolHost *host, QWidget *parent)
    : QWidget(parent), m_tool(tool), m_host(host) {}

void TToolTab::ReceiveHost(const QString &host, bool start) {
    const TToolControls c = Controls();
    if (c.history.isEmpty() || !c.history.first()->isEnabled())
        return;
    c.history.first()->setCurrentText(host);
    if (start && c.start && !c.start->isHidden() && c.start->isEnabled())
        c.start->click();
}

QAction *TToolTab::Act(const char *name) const {
    return m_host->Action(name);
}

QMenu *TToolTab::MakePopup(const char *name, std::initializer_list<QWidget *> owners) {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QLatin1String(name));
    for (QWidget *owner : owners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, m_popup,
                [this, owner](const QPoint &at) { m_popup->popup(owner->mapToGlobal(at)); });
    }
    return m_popup;
}

void TToolTab::SwitchRunning(const QList<QWidget *> &inputs, QPushButton *start, QPushButton *stop,
                             bool running) {
    for (QWidget *widget : inputs)
        widget->setEnabled(!running);
    start->setVisible(!running);
    stop->setEnabled(running);
    stop->setVisible(running);
}
