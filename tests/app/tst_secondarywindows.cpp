#include "app/FormAbout.h"
#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "app/Tray.h"
#include "app/VHForm.h"
#include "core/BuildInfo.h"
#include "core/Proceduresregini.h"
#include "core/SysHelpers.h"
#include "ui/DesignedSize.h"
#include "ui/widgets/TLinkLabel.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrlQuery>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray HistoryFixture() {
    QFile file(qEnvironmentVariable("QVX_TEST_DATA") + QStringLiteral("/data/history.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("history fixture missing");
    return file.readAll();
}

} // namespace

class TstSecondaryWindows : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // What the system would open, caught instead.
    void OpenUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void aboutShowsTheVersion();
    void supportLinkCarriesTheReport_data();
    void supportLinkCarriesTheReport();
    void webLinksAndTheirMenuTwins_data();
    void webLinksAndTheirMenuTwins();
    void historyReadsItsFile_data();
    void historyReadsItsFile();
    void historyMissingSaysWhere();
    void historyReadOnFirstShow();
    void mainWindowEnabledAfterEachWayOfClosing_data();
    void mainWindowEnabledAfterEachWayOfClosing();
    void enabledOnlyWhenTheLastOfThreeCloses();
    void withoutTrayMinimizingKeepsTheWindow();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TVHForm> m_history;
    std::unique_ptr<TFormAbout> m_about;
    QList<QUrl> m_opened;
};

void TstSecondaryWindows::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qvx::SetPrefProgramFile(m_dir.filePath(QStringLiteral("QVX")));
    for (const char *scheme : {"mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "OpenUrl");
}

void TstSecondaryWindows::init() {
    m_form = std::make_unique<TForm1>();
    m_history = std::make_unique<TVHForm>();
    m_about = std::make_unique<TFormAbout>();
    m_form->VHForm = m_history.get();
    m_form->FormAbout = m_about.get();
    m_form->show();
    m_opened.clear();
}

void TstSecondaryWindows::cleanup() {
    m_about.reset();
    m_history.reset();
    m_form.reset();
    qvx::SetResolverConfigPath(QString());
    qvx::SetOsReleasePath(QString());
}

void TstSecondaryWindows::cleanupTestCase() {
    for (const char *scheme : {"mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void TstSecondaryWindows::aboutShowsTheVersion() {
    QCOMPARE(m_about->LabelVersion->text(), QStringLiteral("Version : " QVX_VERSION));
    QCOMPARE(m_about->windowTitle(), QStringLiteral("About Quorvix"));
    QVERIFY(m_about->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_about->LabelSupport->text(), QStringLiteral("Send an Email there for any bugs reports"));
    QVERIFY(!m_about->QVXAbout->pixmap().isNull());
}

// The support mail decodes back to its exact subject and body, whatever the
// system's version text holds; the DNS note follows the resolver's set-up.
void TstSecondaryWindows::supportLinkCarriesTheReport_data() {
    QTest::addColumn<QByteArray>("resolvConf");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("dns-found-label") << QByteArray("nameserver 192.0.2.53\n")
                                     << QStringLiteral("QVX Found the local DNS SERVER") << false;
    QTest::newRow("dns-missing-label")
        << QByteArray("# no server\n") << QStringLiteral("QVX Could'nt Find the local DNS SERVER") << false;
    QTest::newRow("dns-found-menu") << QByteArray("nameserver 192.0.2.53\n")
                                    << QStringLiteral("QVX Found the local DNS SERVER") << true;
}

void TstSecondaryWindows::supportLinkCarriesTheReport() {
    QFETCH(QByteArray, resolvConf);
    QFETCH(QString, note);
    QFETCH(bool, fromMenu);
    const QString resolver = m_dir.filePath(QStringLiteral("resolv.conf"));
    const QString osRelease = m_dir.filePath(QStringLiteral("os-release"));
    WriteFile(resolver, resolvConf);
    // A version text with the characters that would cut or split a raw link.
    WriteFile(osRelease, "PRETTY_NAME=\"Test OS #1 & more?\"\n");
    qvx::SetResolverConfigPath(resolver);
    qvx::SetOsReleasePath(osRelease);
    const QString system = GetWindowsVersionStr();
    QVERIFY2(system.contains(QStringLiteral("#1 & more?")), qPrintable(system));

    if (fromMenu)
        m_form->Act_Show_Email2support->trigger();
    else
        QTest::mouseClick(m_about->LabelSupport, Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("support@quorvix.example"));
    const QString encoded = url.toString(QUrl::FullyEncoded);
    QCOMPARE(encoded.count(QLatin1Char('&')), 1);
    QVERIFY(!encoded.contains(QLatin1Char('#')));
    QVERIFY(!encoded.contains(QLatin1Char(' ')));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("About Quorvix (Support)"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
             QStringLiteral("Used Version: " QVX_VERSION " on: ") + system + QStringLiteral(" [") +
                 QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height()) +
                 QStringLiteral("]  [") + note + QLatin1Char(']'));
}

void TstSecondaryWindows::webLinksAndTheirMenuTwins_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("maker") << "CorvalentHome"
                           << "Act_Show_Web_Corvalent"
                           << "Corvalent Home Page" << QUrl(QStringLiteral("https://www.corvalent.example/"));
    QTest::newRow("product") << "QVXHome"
                             << "Act_Show_Web_QVX"
                             << "Quorvix Home Page" << QUrl(QStringLiteral("https://www.quorvix.example/"));
    QTest::newRow("download") << "DownHome"
                              << "Act_Show_Web_Version"
                              << "Check for new version of Quorvix"
                              << QUrl(QStringLiteral("https://www.quorvix.example/download/"));
}

void TstSecondaryWindows::webLinksAndTheirMenuTwins() {
    QFETCH(QString, label);
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QUrl, url);
    auto *link = m_about->findChild<TLinkLabel *>(label);
    QVERIFY(link);
    QCOMPARE(link->text(), caption);
    QTest::mouseClick(link, Qt::LeftButton);
    // Keyboard users reach it too.
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    m_form->Action(action)->trigger();
    QCOMPARE(m_opened, (QList<QUrl>{url, url, url}));
}

// The history is read from beside the program, else from the installed data
// folder; rich text keeps its formats, in white on teal.
void TstSecondaryWindows::historyReadsItsFile_data() {
    QTest::addColumn<QString>("fileAt");
    QTest::newRow("beside-the-program") << "bin/Info.rtf";
    QTest::newRow("installed") << "share/quorvix/Info.rtf";
}

void TstSecondaryWindows::historyReadsItsFile() {
    QFETCH(QString, fileAt);
    QTemporaryDir root;
    WriteFile(root.filePath(fileAt), HistoryFixture());
    QDir().mkpath(root.filePath(QStringLiteral("bin")));
    m_history->ProgramDir = root.filePath(QStringLiteral("bin"));
    QVERIFY(m_history->LoadHistory());
    QCOMPARE(m_history->HistoryFile(), QDir::cleanPath(root.filePath(fileAt)));
    QTextDocument *document = m_history->RichEdit1->document();
    QCOMPARE(document->blockCount(), 4);
    QCOMPARE(document->findBlockByNumber(1).text(), QStringLiteral("Café € and € euro—done"));
    QTextCursor bold = document->find(QStringLiteral("bold"));
    QVERIFY(!bold.isNull());
    QCOMPARE(bold.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(document->find(QStringLiteral("italic")).charFormat().fontItalic(), true);
    QCOMPARE(document->find(QStringLiteral("Big")).charFormat().fontPointSize(), 20.0);
    const QPalette colours = m_history->RichEdit1->palette();
    QCOMPARE(colours.color(QPalette::Base), QColor(14, 106, 98));
    QCOMPARE(colours.color(QPalette::Text), QColor(Qt::white));
    QVERIFY(m_history->RichEdit1->isReadOnly());
}

void TstSecondaryWindows::historyMissingSaysWhere() {
    QTemporaryDir empty;
    m_history->ProgramDir = empty.path();
    QVERIFY(!m_history->LoadHistory());
    QCOMPARE(m_history->RichEdit1->toPlainText(), QStringLiteral("File not found: <") +
                                                      QDir(empty.path()).absolutePath() +
                                                      QStringLiteral("/Info.rtf>"));
}

void TstSecondaryWindows::historyReadOnFirstShow() {
    QTemporaryDir root;
    WriteFile(root.filePath(QStringLiteral("Info.rtf")), HistoryFixture());
    m_history->ProgramDir = root.path();
    QVERIFY(m_history->RichEdit1->toPlainText().isEmpty());
    m_form->Act_Show_VersionH->trigger();
    QVERIFY(m_history->RichEdit1->toPlainText().startsWith(QStringLiteral("Plain bold")));
    QCOMPARE(m_history->windowTitle(), QStringLiteral("Quorvix Version History"));
    QCOMPARE(m_history->size(), qvx::Designed(QSize(700, 500)));
    // Centred on the main window, which it stays above.
    QCOMPARE(m_history->windowHandle()->transientParent(), m_form->windowHandle());
    QVERIFY((m_history->frameGeometry().center() - m_form->frameGeometry().center()).manhattanLength() <= 2);
}

// Every way of closing About or the history gives the main window back.
void TstSecondaryWindows::mainWindowEnabledAfterEachWayOfClosing_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("way");
    for (const char *window : {"about", "history"})
        for (const char *way : {"button", "escape", "window-manager"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(window), QLatin1String(way))))
                << QString::fromLatin1(window) << QString::fromLatin1(way);
}

void TstSecondaryWindows::mainWindowEnabledAfterEachWayOfClosing() {
    QFETCH(QString, window);
    QFETCH(QString, way);
    const bool about = window == QLatin1String("about");
    QWidget *shown = about ? static_cast<QWidget *>(m_about.get()) : m_history.get();
    QPushButton *close = about ? m_about->CloseButton : m_history->CloseButton;
    (about ? m_form->Act_Show_About : m_form->Act_Show_VersionH)->trigger();
    QVERIFY(shown->isVisible());
    QVERIFY(!m_form->isEnabled());
    QCOMPARE(shown->windowHandle()->transientParent(), m_form->windowHandle());
    if (way == QLatin1String("button")) {
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (way == QLatin1String("escape")) {
        QTest::keyClick(shown, Qt::Key_Escape);
    } else {
        // The window manager's close box: a close event of the system's own.
        QCloseEvent event;
        QVERIFY(QCoreApplication::sendEvent(shown->windowHandle(), &event));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), 5000);
    QVERIFY(m_form->isEnabled());
}

// Options opened from the tray while About is shown: the main window stays
// disabled until the last of the three has closed.
void TstSecondaryWindows::enabledOnlyWhenTheLastOfThreeCloses() {
    TOptionForm options(m_form.get());
    m_form->Act_Show_About->trigger();
    m_form->Act_Show_VersionH->trigger();
    m_form->Act_Show_Options->trigger();
    QVERIFY(options.isVisible());
    options.close();
    QVERIFY(!m_form->isEnabled());
    m_about->close();
    QVERIFY(!m_form->isEnabled());
    m_history->close();
    QVERIFY(m_form->isEnabled());
}

// With no tray to hold the icon, minimizing must not hide the window: it
// could never be found again.
void TstSecondaryWindows::withoutTrayMinimizingKeepsTheWindow() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QSystemTrayIcon")));
    m_form->Act_Show_SysTray->trigger();
    QVERIFY(m_form->TrayIcon());
    QVERIFY(!m_form->TrayIcon()->icon().isNull());
    QCOMPARE(m_form->TrayIcon()->toolTip(), QStringLiteral("Quorvix"));
    m_form->showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(!m_form->Tray->InTray());
    QVERIFY(m_form->isVisible());
    // Unchecking the option gives the window back, raised.
    m_form->Act_Show_SysTray->trigger();
    QVERIFY(!m_form->isMinimized());
    QVERIFY(m_form->isVisible());
}

QTEST_MAIN(TstSecondaryWindows)
#include "tst_secondarywindows.moc"
