#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "dns/DnsCache.h"
#include "query/QueryAnswer.h"
#include "tabs/dns/DNSCacheWindow.h"
#include "tabs/query/FingerTab.h"
#include "tabs/query/WhoisTab.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The Whois and Finger tabs of the real main window, driven as a user does,
// against Debian's fingerd (127.0.0.1:79), the scripted servers of
// tests/peers/queryd.py and dnsmasq as the DNS cache's server, all inside the
// test's own network namespace.
namespace {

const QString ChunkedAnswer =
    QStringLiteral(u"Domain Name: QVX.TEST\nRegistrar: Quorvix Test Registry\nStatus: "
                   u"active\nCreated: 2026-01-01\nUpdated: 2026-06-01\nContact: Caf\u00e9 "
                   u"R\u00e9seau\nTail without line end");
const QString FingerPlan =
    QStringLiteral("Plan:\nTesting the Finger tab of Quorvix.\nSecond line of the plan.\n");

// What both tabs have, by role.
struct QueryTabControls {
    QComboBox *query;
    QComboBox *server;
    QPushButton *start;
    QPushButton *stop;
    QPushButton *clear;
    TAnimate *animation;
    QPlainTextEdit *memo;
    TStatusBar *bar;
    QAction *useCache;
    TTool tool;

    QString Status() const { return bar->PanelText(3); }
    QString Resolved() const { return bar->PanelText(1); }
    bool Idle() const {
        return !start->isHidden() && stop->isHidden() && query->isEnabled() && !animation->Active();
    }
    QStringList History(QComboBox *box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

QStringList ServerLog(const QString &kind, const QString &endpoint) {
    QFile file(qEnvironmentVariable("QVX_QUERYD_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    const QByteArray prefix = (kind + QLatin1Char(' ') + endpoint).toLatin1();
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            lines << QString::fromLatin1(line);
    return lines;
}

} // namespace

class TstQueryTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void answerShown_data();
    void answerShown();
    void startRefused_data();
    void startRefused();
    void failures_data();
    void failures();
    void emptyAnswerKeepsMemo();
    void whoisServerDerived_data();
    void whoisServerDerived();
    void derivedServerBoxNotForTyping();
    void stopEndsNeverClosingServer_data();
    void stopEndsNeverClosingServer();
    void stopDuringCacheLookup_data();
    void stopDuringCacheLookup();
    void floodKeepsWindowServing();
    void closeStopsBothTools();
    void cacheServerFromOptions();
    // Last: it closes the window for good.
    void closeDuringCacheLookupEndsTheProgram();

private:
    QueryTabControls Tab(const QString &tool) const;
    void SetOption(QAction *action, bool on) const;
    void Reset(const QueryTabControls &t) const;

    QTemporaryDir m_config;
    std::unique_ptr<TTDNSCache> m_cache;
    std::unique_ptr<TForm1> m_form;
};

QueryTabControls TstQueryTabs::Tab(const QString &tool) const {
    if (tool == QLatin1String("whois")) {
        TWhoisTab *w = m_form->TabSheet1;
        return {w->WhoisCB1,  w->WhoisCB2,       w->WhoisStart,
                w->WhoisStop, w->WhoisClear,     w->Ani1,
                w->Memo1,     w->WhoisStatusBar, m_form->Action(QStringLiteral("Act_DNS_CACHE_Whois")),
                TTool::Whois};
    }
    TFingerTab *f = m_form->TabSheet2;
    return {f->FingerCB1,  f->FingerCB2,       f->FingerStart,
            f->FingerStop, f->FingerClear,     f->Ani2,
            f->Memo2,      f->FingerStatusBar, m_form->Action(QStringLiteral("Act_DNS_CACHE_Finger")),
            TTool::Finger};
}

// Options are switched the way the menu does it, so their handlers run.
void TstQueryTabs::SetOption(QAction *action, bool on) const {
    if (action->isChecked() != on)
        action->trigger();
    QCOMPARE(action->isChecked(), on);
}

void TstQueryTabs::Reset(const QueryTabControls &t) const {
    t.query->clear();
    t.server->clear();
    t.clear->click();
}

void TstQueryTabs::initTestCase() {
    if (qEnvironmentVariable("QVX_QUERYD_LOG").isEmpty())
        QSKIP("the scripted query servers are not running (run through ctest)");
    // The options dialog's settings go to a store of this test's own.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    m_cache = std::make_unique<TTDNSCache>();
    m_cache->SetLocalDNS(QStringLiteral("127.0.0.1"));
    m_cache->SetLocalDNSTimeOut(2000);
    m_form = std::make_unique<TForm1>();
    m_form->TDNSCache = m_cache.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TstQueryTabs::init() {
    if (!m_form)
        return;
    m_cache->SetLocalDNS(QStringLiteral("127.0.0.1"));
    for (const char *tool : {"whois", "finger"}) {
        const QueryTabControls t = Tab(QLatin1String(tool));
        QVERIFY(t.Idle());
        Reset(t);
        SetOption(t.useCache, true);
    }
    SetOption(m_form->Act_WhoisBS, false);
    SetOption(m_form->Act_WhoisClear, true);
}

void TstQueryTabs::cleanupTestCase() {
    m_form.reset();
    m_cache.reset();
}

void TstQueryTabs::answerShown_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("resolved");
    // The answer shown ends with this (the real fingerd's begins with lines
    // that name the user and the home directory).
    QTest::addColumn<QString>("memoEnd");
    // The server name has a row in the cache afterwards.
    QTest::addColumn<bool>("cached");

    // clang-format off
    QTest::newRow("finger-real-nocache")     << "finger" << false << "127.0.0.1" << "qvxfinger" << "127.0.0.1"
                                             << FingerPlan << false;
    // A dotted address is used unchanged and never enters the cache.
    QTest::newRow("finger-real-cache-dotted") << "finger" << true << "127.0.0.1" << "qvxfinger" << "127.0.0.1"
                                             << FingerPlan << false;
    QTest::newRow("finger-cache-name")       << "finger" << true << "host.qvx.test" << "someone" << "198.51.100.7"
                                             << ChunkedAnswer << true;
    QTest::newRow("whois-chunks-nocache")    << "whois" << false << "127.0.0.2" << "qvx.test" << "127.0.0.2"
                                             << ChunkedAnswer << false;
    QTest::newRow("whois-cache-name")        << "whois" << true << "host.qvx.test" << "qvx.test" << "198.51.100.7"
                                             << ChunkedAnswer << true;
    // Whois reaches IPv6 servers: through the cache too, an IPv6 address as
    // it is, a name with an IPv6 address only by its AAAA record.
    QTest::newRow("whois-cache-ipv6-address") << "whois" << true << "2001:db8::43" << "qvx.test" << "2001:db8::43"
                                             << ChunkedAnswer << false;
    QTest::newRow("whois-cache-v6-only-name") << "whois" << true << "whois6.qvx.test" << "qvx.test"
                                             << "2001:db8::43" << ChunkedAnswer << true;
    // clang-format on
}

void TstQueryTabs::answerShown() {
    QFETCH(QString, tool);
    QFETCH(bool, cache);
    QFETCH(QString, server);
    QFETCH(QString, query);
    QFETCH(QString, resolved);
    QFETCH(QString, memoEnd);
    QFETCH(bool, cached);

    const QueryTabControls t = Tab(tool);
    SetOption(t.useCache, cache);
    t.memo->setPlainText(QStringLiteral("previous answer"));
    const int rowsBefore = m_cache->LVDNSCache->RowCount();
    // An entry of either family.
    const auto inCache = [this, &server] {
        return m_cache->Cache()->FindEntry(server, dns::TFamily::IPv4) >= 0 ||
               m_cache->Cache()->FindEntry(server, dns::TFamily::IPv6) >= 0;
    };
    const bool cachedBefore = inCache();
    t.query->setEditText(query);
    t.server->setEditText(server);
    // Enter in the query box starts, as a click on Start does.
    QTest::keyClick(t.query->lineEdit(), Qt::Key_Return);
    QVERIFY(!t.Idle());
    QVERIFY(m_form->windowTitle().contains(QStringLiteral("Thread currently running: [")));
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 20000);

    const QString shown = t.memo->toPlainText();
    QVERIFY2(shown.endsWith(memoEnd), qPrintable(t.Status() + QStringLiteral(" / ") + shown));
    QVERIFY2(!shown.contains(QStringLiteral("previous answer")), "auto clear emptied the memo first");
    QCOMPARE(t.Status(), QStringLiteral("Data received"));
    QCOMPARE(t.Resolved(), resolved);
    // Data arrived: both boxes keep what was typed, newest first.
    QCOMPARE(t.History(t.query).value(0), query);
    QCOMPARE(t.History(t.server).value(0), server);
    QCOMPARE(inCache(), cached);
    QCOMPARE(m_cache->LVDNSCache->RowCount() - rowsBefore, cached && !cachedBefore ? 1 : 0);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvix"));
    QVERIFY(m_form->Slot(t.tool).isNull());
}

void TstQueryTabs::startRefused_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("status");
    // Auto clear runs only once the query box has passed its check.
    QTest::addColumn<bool>("cleared");

    // clang-format off
    QTest::newRow("finger-no-query")   << "finger" << "" << "127.0.0.1" << "Error : you must enter a host" << false;
    QTest::newRow("finger-no-server")  << "finger" << "qvxfinger" << "" << "Error : you must enter a server host name" << true;
    QTest::newRow("whois-no-query")    << "whois" << "" << "127.0.0.2" << "Error : you must enter a host" << false;
    QTest::newRow("whois-no-server")   << "whois" << "qvx.test" << "" << "Error : you must enter a server host name" << true;
    // clang-format on
}

void TstQueryTabs::startRefused() {
    QFETCH(QString, tool);
    QFETCH(QString, query);
    QFETCH(QString, server);
    QFETCH(QString, status);
    QFETCH(bool, cleared);

    const QueryTabControls t = Tab(tool);
    t.memo->setPlainText(QStringLiteral("previous answer"));
    t.query->setEditText(query);
    t.server->setEditText(server);
    QTest::keyClick(t.server->lineEdit(), Qt::Key_Return);
    QCOMPARE(t.Status(), status);
    QCOMPARE(t.memo->toPlainText().isEmpty(), cleared);
    QVERIFY(t.Idle());
    QVERIFY(m_form->Slot(t.tool).isNull());
    QCOMPARE(t.query->count(), 0);
}

void TstQueryTabs::failures_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("cache");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("status");

    // clang-format off
    // The cache gives no address: no connection is tried.
    QTest::newRow("finger-cache-unknown")  << "finger" << true << "missing.qvx.test"
                                           << "Finger server 'missing.qvx.test' not found";
    QTest::newRow("whois-cache-unknown")   << "whois" << true << "missing.qvx.test"
                                           << "Whois server 'missing.qvx.test' not found";
    // With the cache on, the error names the address that the cache gave
    // (mx1.qvx.test is 198.51.100.21, where no host answers).
    QTest::newRow("finger-error-resolved") << "finger" << true << "mx1.qvx.test"
                                           << "Error: unable to connect/find host: 198.51.100.21:79";
    QTest::newRow("whois-error-resolved")  << "whois" << true << "mx1.qvx.test"
                                           << "Error: unable to connect/find host: 198.51.100.21:43";
    // Without the cache, the name as typed.
    QTest::newRow("finger-error-name")     << "finger" << false << "missing.qvx.test"
                                           << "Error: unable to connect/find host: missing.qvx.test:79";
    QTest::newRow("whois-refused")         << "whois" << false << "127.0.0.6"
                                           << "Error: unable to connect/find host: 127.0.0.6:43";
    // clang-format on
}

void TstQueryTabs::failures() {
    QFETCH(QString, tool);
    QFETCH(bool, cache);
    QFETCH(QString, server);
    QFETCH(QString, status);

    const QueryTabControls t = Tab(tool);
    SetOption(t.useCache, cache);
    t.query->setEditText(QStringLiteral("someone"));
    t.server->setEditText(server);
    t.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 20000);
    QCOMPARE(t.Status(), status);
    QCOMPARE(t.query->count(), 0);
    QCOMPARE(t.server->count(), 0);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvix"));
}

void TstQueryTabs::emptyAnswerKeepsMemo() {
    const QueryTabControls t = Tab(QStringLiteral("whois"));
    SetOption(m_form->Act_WhoisClear, false);
    t.memo->setPlainText(QStringLiteral("kept from before"));
    t.query->setEditText(QStringLiteral("qvx.test"));
    t.server->setEditText(QStringLiteral("127.0.0.3"));
    t.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 20000);
    QCOMPARE(t.Status(), QStringLiteral("Data received"));
    QCOMPARE(t.memo->toPlainText(), QStringLiteral("kept from before"));
    QCOMPARE(t.query->count(), 0);
    QCOMPARE(t.server->count(), 0);
}

void TstQueryTabs::whoisServerDerived_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("derived");
    QTest::addColumn<QString>("status");

    // clang-format off
    // Only the label after the last dot counts.
    QTest::newRow("derive-several-dots") << "www.example.co.uk" << "whois.nic.uk"
                                         << "Whois server 'whois.nic.uk' not found";
    QTest::newRow("derive-case-kept")    << "Example.ORG" << "whois.nic.ORG"
                                         << "Whois server 'whois.nic.ORG' not found";
    QTest::newRow("derive-no-dot")       << "quorvix" << "whois.nic." << "Whois server 'whois.nic.' not found";
    // whois.nic.test is 198.51.100.7 at the test DNS server: a whole run.
    QTest::newRow("derive-resolves")     << "qvx.test" << "whois.nic.test" << "Data received";
    // clang-format on
}

void TstQueryTabs::whoisServerDerived() {
    QFETCH(QString, query);
    QFETCH(QString, derived);
    QFETCH(QString, status);

    const QueryTabControls t = Tab(QStringLiteral("whois"));
    t.server->setEditText(QStringLiteral("whois.example.invalid"));
    SetOption(m_form->Act_WhoisBS, true);
    QVERIFY(!t.server->isEnabled());
    t.query->setEditText(query);
    t.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 20000);
    QCOMPARE(t.server->currentText(), derived);
    QCOMPARE(t.Status(), status);
    QVERIFY(!t.server->isEnabled());
    if (status == QLatin1String("Data received")) {
        QCOMPARE(t.memo->toPlainText(), ChunkedAnswer);
        QCOMPARE(t.History(t.server).value(0), derived);
    }
    // Turned off while idle: the box can be typed into again, with the derived
    // server still in it.
    SetOption(m_form->Act_WhoisBS, false);
    QVERIFY(t.server->isEnabled());
    QCOMPARE(t.server->currentText(), derived);
}

void TstQueryTabs::derivedServerBoxNotForTyping() {
    const QueryTabControls t = Tab(QStringLiteral("whois"));
    SetOption(m_form->Act_WhoisBS, true);
    QVERIFY(!t.server->isEnabled());
    // A disabled box takes no keys.
    QTest::keyClicks(t.server->lineEdit(), QStringLiteral("typed"));
    QCOMPARE(t.server->currentText(), QString());
    // The server box is checked before a server is derived.
    t.query->setEditText(QStringLiteral("qvx.test"));
    t.start->click();
    QCOMPARE(t.Status(), QStringLiteral("Error : you must enter a server host name"));
    QCOMPARE(t.server->currentText(), QString());
    QVERIFY(t.Idle());
}

void TstQueryTabs::stopEndsNeverClosingServer_data() {
    QTest::addColumn<QString>("tool");
    QTest::newRow("whois-hold-stop") << "whois";
    QTest::newRow("finger-hold-stop") << "finger";
}

void TstQueryTabs::stopEndsNeverClosingServer() {
    QFETCH(QString, tool);
    const QueryTabControls t = Tab(tool);
    const QString endpoint = QStringLiteral("127.0.0.4:") + (t.tool == TTool::Finger ? "79" : "43");
    const qsizetype closesBefore = ServerLog(QStringLiteral("close"), endpoint).size();
    t.query->setEditText(QStringLiteral("held"));
    t.server->setEditText(QStringLiteral("127.0.0.4"));
    t.start->click();
    QTRY_COMPARE_WITH_TIMEOUT(t.Status(), QStringLiteral("Receiving data..."), 10000);
    QVERIFY(!t.Idle());

    t.stop->click();
    QVERIFY(!t.stop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    // "Stopped" follows the return to idle: it is the worker's last word.
    QTRY_COMPARE_WITH_TIMEOUT(t.Status(), QStringLiteral("Stopped"), 10000);
    QCOMPARE(t.memo->toPlainText(), QStringLiteral("Hold: this server keeps the connection open\n"));
    // Data had arrived: the history grows.
    QCOMPARE(t.History(t.query).value(0), QStringLiteral("held"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvix"));
    QTRY_COMPARE_WITH_TIMEOUT(ServerLog(QStringLiteral("close"), endpoint).size(), closesBefore + 1, 10000);
}

void TstQueryTabs::stopDuringCacheLookup_data() {
    QTest::addColumn<QString>("tool");
    QTest::newRow("whois-stop-in-lookup") << "whois";
    QTest::newRow("finger-stop-in-lookup") << "finger";
}

void TstQueryTabs::stopDuringCacheLookup() {
    QFETCH(QString, tool);
    const QueryTabControls t = Tab(tool);
    // A DNS server that never answers: the lookup lasts its whole time-out.
    m_cache->SetLocalDNS(QStringLiteral("127.0.0.4"));
    const qsizetype acceptsBefore =
        ServerLog(QStringLiteral("accept"), QStringLiteral("198.51.100.7")).size();
    t.query->setEditText(QStringLiteral("someone"));
    t.server->setEditText(QStringLiteral("stop-me.qvx.test"));
    QElapsedTimer sinceStop;
    QTimer::singleShot(200, t.stop, [&t, &sinceStop] {
        QVERIFY(t.Status().startsWith(QStringLiteral("Resolving ")));
        sinceStop.start();
        t.stop->click();
    });
    t.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 10000);
    QCOMPARE(t.Status(), QStringLiteral("Stopped"));
    // The lookup ends with the Stop, not at the end of its 2 s time-out.
    QVERIFY2(sinceStop.elapsed() < 500, qPrintable(QString::number(sinceStop.elapsed())));
    QVERIFY(m_form->Slot(t.tool).isNull());
    QCOMPARE(ServerLog(QStringLiteral("accept"), QStringLiteral("198.51.100.7")).size(), acceptsBefore);
}

void TstQueryTabs::closeDuringCacheLookupEndsTheProgram() {
    const QueryTabControls t = Tab(QStringLiteral("finger"));
    // A DNS server that never answers, and a time-out that only the close can cut.
    m_cache->SetLocalDNS(QStringLiteral("127.0.0.4"));
    m_cache->SetLocalDNSTimeOut(60000);
    t.query->setEditText(QStringLiteral("someone"));
    t.server->setEditText(QStringLiteral("close-me.qvx.test"));
    QElapsedTimer sinceClose;
    QTimer::singleShot(0, t.start, &QPushButton::click);
    QTimer::singleShot(200, m_form.get(), [this, &t, &sinceClose] {
        QVERIFY(t.Status().startsWith(QStringLiteral("Resolving ")));
        sinceClose.start();
        m_form->close();
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY2(sinceClose.elapsed() < 5000, qPrintable(QString::number(sinceClose.elapsed())));
    // Nothing of the lookup is left to wait for.
    QVERIFY(m_form->Slot(t.tool).isNull());
    QVERIFY(m_cache->Shutdown(1000));
}

void TstQueryTabs::floodKeepsWindowServing() {
    const QueryTabControls t = Tab(QStringLiteral("whois"));
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet1);
    t.query->setEditText(QStringLiteral("flood"));
    t.server->setEditText(QStringLiteral("127.0.0.7"));
    t.start->click();
    QTRY_VERIFY_WITH_TIMEOUT(t.Idle(), 60000);
    QCOMPARE(t.Status(),
             QStringLiteral("Memo limit reached: only the first 1024 KB of the answer are shown"));
    QVERIFY(t.memo->toPlainText().size() > TQueryAnswer::DefaultLimit);
}

void TstQueryTabs::closeStopsBothTools() {
    const QueryTabControls whois = Tab(QStringLiteral("whois"));
    const QueryTabControls finger = Tab(QStringLiteral("finger"));
    for (const QueryTabControls *t : {&finger, &whois}) {
        t->query->setEditText(QStringLiteral("held"));
        t->server->setEditText(QStringLiteral("127.0.0.4"));
        t->start->click();
        QTRY_COMPARE_WITH_TIMEOUT(t->Status(), QStringLiteral("Receiving data..."), 10000);
    }
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvix") + QString(8, QLatin1Char(' ')) +
                                        QStringLiteral("Thread currently running: [Whois, Finger]"));
    // The close check stops each tool and waits for it.
    m_form->CloseCheck();
    QVERIFY(whois.Idle());
    QVERIFY(finger.Idle());
    QCOMPARE(whois.Status(), QStringLiteral("Stopped"));
    QCOMPARE(finger.Status(), QStringLiteral("Stopped"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvix"));
}

// The whole program's way: the DNS server of the cache is the options
// dialog's, which finds the namespace's resolver (dnsmasq) by itself.
void TstQueryTabs::cacheServerFromOptions() {
    TForm1 form;
    form.TDNSCache = m_cache.get();
    m_cache->SetLocalDNS(QString());
    TOptionForm options(&form);
    auto *localDns = options.findChild<QLineEdit *>(QStringLiteral("LocalDNS"));
    QVERIFY(localDns);
    QCOMPARE(localDns->text(), QStringLiteral("127.0.0.1"));
    QAction *useCache = form.Action(QStringLiteral("Act_DNS_CACHE_Finger"));
    QVERIFY(useCache->isEnabled());
    SetOption(useCache, true);

    TFingerTab *f = form.TabSheet2;
    f->FingerCB1->setEditText(QStringLiteral("someone"));
    f->FingerCB2->setEditText(QStringLiteral("host.qvx.test"));
    f->FingerStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f->FingerStart->isHidden(), 20000);
    QCOMPARE(f->FingerStatusBar->PanelText(TFingerTab::StatusPanel), QStringLiteral("Data received"));
    QCOMPARE(f->FingerStatusBar->PanelText(TFingerTab::ResolvedPanel), QStringLiteral("198.51.100.7"));
    QCOMPARE(f->Memo2->toPlainText(), ChunkedAnswer);
}

QTEST_MAIN(TstQueryTabs)
#include "tst_querytabs.moc"
