#include "app/TForm1.h"
#include "app/Tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>

#include <csignal>

// The tray icon on a real tray: run by tray-run.sh on a virtual X display
// with trayer as the tray.
namespace {

constexpr int kTimeoutMs = 10000;

// Qt's own widget for an icon in an X tray.
QWidget *TrayIconWidget() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (QByteArray(widget->metaObject()->className()) == "QSystemTrayIconSys")
            return widget;
    return nullptr;
}

// True when the X server has the window inside another one: a tray took it in.
bool EmbeddedByTray(const QWidget *widget) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"),
               {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(widget->winId())});
    if (!info.waitForFinished(5000))
        return false;
    const QStringList lines = QString::fromLocal8Bit(info.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.trimmed().startsWith(QStringLiteral("Parent window id:")))
            return !line.contains(QStringLiteral("(the root window)"));
    return false;
}

// The share of the icon's pixels, as the screen shows them, in the teal of
// the application icon.
double TealShare(const QRect &area) {
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    if (shot.isNull())
        return 0;
    int teal = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.green() > c.red() + 40 && c.green() > 70 && c.blue() > 60 && c.blue() < c.green())
                ++teal;
        }
    return double(teal) / (shot.width() * shot.height());
}

} // namespace

class TstTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void iconIsReallyShown();
    void iconFollowsTheOption();
    void minimizeHidesAndAClickRestores_data();
    void minimizeHidesAndAClickRestores();
    void menuHoldsItsEntries();
    // These take the tray away: they run last.
    void trayGoneGivesTheWindowBack();
    void withoutTrayMinimizingKeepsTheWindow();

private:
    void ShowInTray();

    std::unique_ptr<TForm1> m_form;
};

void TstTray::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !qEnvironmentVariableIsSet("QVX_TRAYER_PID"))
        QSKIP("needs an X display with a tray: run through tray-run.sh");
    if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, kTimeoutMs)) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("trayer runs but no tray was found");
        QSKIP("trayer runs but no tray was found on this display");
    }
}

void TstTray::init() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), kTimeoutMs));
}

void TstTray::cleanup() {
    m_form.reset();
}

void TstTray::ShowInTray() {
    m_form->Act_Show_SysTray->trigger();
    QVERIFY(m_form->Act_Show_SysTray->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Tray->InTray(), kTimeoutMs);
}

// The icon is in the tray and shows the application icon: no "No Icon set".
void TstTray::iconIsReallyShown() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QSystemTrayIcon")));
    ShowInTray();
    QSystemTrayIcon *icon = m_form->TrayIcon();
    QCOMPARE(icon->toolTip(), QStringLiteral("Quorvix"));
    QVERIFY(!icon->icon().isNull());
    QWidget *widget = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((widget = TrayIconWidget()) != nullptr, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(EmbeddedByTray(widget), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(TealShare(icon->geometry()) > 0.25, kTimeoutMs);
}

void TstTray::iconFollowsTheOption() {
    ShowInTray();
    QVERIFY(m_form->TrayIcon()->isVisible());
    m_form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), kTimeoutMs);
    // Unchecking removes the icon and gives the window back, raised.
    m_form->Act_Show_SysTray->trigger();
    QVERIFY(!m_form->TrayIcon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isVisible(), kTimeoutMs);
    QVERIFY(!m_form->isMinimized());
}

void TstTray::minimizeHidesAndAClickRestores_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("click") << false << false;
    QTest::newRow("double-click") << true << false;
    QTest::newRow("click-maximized") << false << true;
}

void TstTray::minimizeHidesAndAClickRestores() {
    QFETCH(bool, doubleClick);
    QFETCH(bool, maximized);
    ShowInTray();
    if (maximized)
        m_form->showMaximized();
    m_form->showMinimized();
    // Only the icon is left.
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), kTimeoutMs);
    QWidget *widget = TrayIconWidget();
    QVERIFY(widget);
    const QPoint middle = widget->rect().center();
    if (doubleClick) {
        QTest::mouseDClick(widget, Qt::LeftButton, {}, middle);
    } else {
        QTest::mouseClick(widget, Qt::LeftButton, {}, middle);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isVisible(), kTimeoutMs);
    QVERIFY(!m_form->isMinimized());
    QCOMPARE(m_form->isMaximized(), maximized);
}

void TstTray::menuHoldsItsEntries() {
    ShowInTray();
    QMenu *menu = m_form->TrayIcon()->contextMenu();
    QVERIFY(menu);
    QStringList entries;
    for (QAction *entry : menu->actions())
        if (!entry->isSeparator())
            entries << entry->text().remove(QLatin1Char('&'));
    QCOMPARE(entries, (QStringList{QStringLiteral("Options..."), QStringLiteral("Information"),
                                   QStringLiteral("Exit")}));
}

// A tray that goes away while the window is hidden in it gives the window back.
void TstTray::trayGoneGivesTheWindowBack() {
    ShowInTray();
    m_form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), kTimeoutMs);
    const pid_t tray = pid_t(qEnvironmentVariableIntValue("QVX_TRAYER_PID"));
    QVERIFY(tray > 0);
    QCOMPARE(::kill(tray, SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isVisible(), kTimeoutMs);
    QVERIFY(!m_form->isMinimized());
}

void TstTray::withoutTrayMinimizingKeepsTheWindow() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    m_form->Act_Show_SysTray->trigger();
    m_form->showMinimized();
    QVERIFY(!QTest::qWaitFor([this] { return !m_form->isVisible(); }, 500));
    QVERIFY(m_form->isVisible());
}

QTEST_MAIN(TstTray)
#include "tst_tray.moc"
