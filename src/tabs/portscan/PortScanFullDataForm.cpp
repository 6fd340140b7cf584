#include "tabs/portscan/PortScanFullDataForm.h"

#include "ui/DesignedSize.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TPortScanFullDataForm::TPortScanFullDataForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), PortScanDATA(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("PortScanFullDataForm"));
    setWindowTitle(QStringLiteral("Port Scan Full DATA display"));
    PortScanDATA->setObjectName(QStringLiteral("PortScanDATA"));
    PortScanDATA->setReadOnly(true);
    PortScanDATA->setLineWrapMode(QPlainTextEdit::NoWrap);
    PortScanDATA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PortScanDATA->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PortScanDATA);
    resize(qvx::Designed(QSize(444, 270)));
}

void TPortScanFullDataForm::showEvent(QShowEvent *event) {
    // Centred the first time only: afterwards it stays where the user put it.
    if (!m_placed) {
        m_placed = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void TPortScanFullDataForm::closeEvent(QCloseEvent *event) {
    if (DisplayAction)
        DisplayAction->setChecked(false);
    QWidget::closeEvent(event);
}
