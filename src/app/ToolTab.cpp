#include "app/ToolTab.h"

#include <QPushButton>

TToolTab::TToolTab(TTool tool, TToolHost *host, QWidget *parent)
    : QWidget(parent), m_tool(tool), m_host(host) {}

void TToolTab::SwitchRunning(const QList<QWidget *> &inputs, QPushButton *start, QPushButton *stop,
                             bool running) {
    for (QWidget *widget : inputs)
        widget->setEnabled(!running);
    start->setVisible(!running);
    stop->setEnabled(running);
    stop->setVisible(running);
}
