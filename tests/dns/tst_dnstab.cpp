#include "UdpResponder.h"
#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "tabs/dns/DNSTab.h"
#include "ui/widgets/TAnimate.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The DNS tab of the real main window, offscreen, against dnsmasq on
// 127.0.0.1:53 (the namespace's resolver too) and scripted servers on other
// loopback addresses of the test's own namespace: silent, late, or answering
// with fixed bytes.
class TstDnsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startUp();
    void navigation_data();
    void navigation();
    void inputErrors_data();
    void inputErrors();
    void enterStartsQuery_data();
    void enterStartsQuery();
    void advancedQuery_data();
    void advancedQuery();
    void advancedQueryToIPv6Server();
    void responseRowsInOrder();
    void dumpOfSignedBytes();
    void twoQueriesWithoutAutoClear();
    void autoClearKeepsOnlyTheLastQuery();
    void rowChangeCopiesValue();
    void clearKeepsResultAndStatus();
    void simpleQuery_data();
    void simpleQuery();
    void simpleQueryBothFamilies();
    void simpleQueryNotFound_data();
    void simpleQueryNotFound();
    void serverPortClosed();
    void noAnswerTimesOut();
    void newQueryWhileWaiting();
    void lateAnswerAfterTimeout();
    void simpleQueryWhileAdvancedWaits();
    void answerProblemsSaid_data();
    void answerProblemsSaid();
    void serverErrorsInWords_data();
    void serverErrorsInWords();

private:
    QTemporaryDir m_config;
};

namespace {

// The main window with an options dialog that holds the two options the tab
// reads: "Auto clear DNS windows" and "DNS request Timeout (ms)".
struct Window {
    Window() {
        options = std::make_unique<TOptionForm>(&form);
        tab = form.TabSheet15;
        autoClear = options->findChild<QCheckBox *>(QStringLiteral("AlwaysClearDNS"));
        timeout = options->findChild<QLineEdit *>(QStringLiteral("LocalDNSTimeOut"));
    }
    Q_DISABLE_COPY_MOVE(Window)

    QString Status() const { return tab->DNSStatusBar->PanelText(TDNSTab::StatusPanel); }
    // "Name=Value" for every row of the result list.
    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < tab->lvDNS->RowCount(); ++r)
            rows << tab->lvDNS->Cell(r, 0) + '=' + tab->lvDNS->Cell(r, 1);
        return rows;
    }
    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < tab->lvDNS->RowCount(); ++r)
            names << tab->lvDNS->Cell(r, 0);
        return names;
    }
    QStringList Values(const QString &name) const {
        QStringList values;
        for (int r = 0; r < tab->lvDNS->RowCount(); ++r)
            if (tab->lvDNS->Cell(r, 0) == name)
                values << tab->lvDNS->Cell(r, 1);
        return values;
    }
    // The request IDs from the tab's first one on (its component starts at an
    // unpredictable ID and counts up): "Request ID" texts of the first n requests.
    QStringList Ids(int n) const {
        const quint16 first = Values(QStringLiteral("Request ID")).value(0).toUShort();
        QStringList ids;
        for (int k = 0; k < n; ++k)
            ids << QString::number(quint16(first + k));
        return ids;
    }
    QStringList DumpLines() const { return tab->DumpDNS->toPlainText().split('\n'); }
    QStringList History(const QComboBox *box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    void Advanced(int method, const QString &server, const QString &host) {
        tab->DNSMethode->setCurrentIndex(method);
        tab->DNSCB_DNS->setCurrentText(server);
        tab->DNSCB_HostIP->setCurrentText(host);
        tab->DNSStart->click();
    }

    TForm1 form;
    std::unique_ptr<TOptionForm> options;
    TDNSTab *tab = nullptr;
    QCheckBox *autoClear = nullptr;
    QLineEdit *timeout = nullptr;
};

// The tab is idle again: no query outstanding, the status written.
bool Answered(const Window &w) {
    return !w.tab->Ani8->Active() && w.Status() != QLatin1String("Waiting for DNS...");
}

} // namespace

void TstDnsTab::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/sbin/dnsmasq")))
        QSKIP("dnsmasq is not installed");
    // Whatever the options dialog stores goes to a directory of this run.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // The two options the tab reads, with their first-run values.
    Window w;
    QVERIFY(w.autoClear);
    QVERIFY(w.autoClear->isChecked());
    QVERIFY(w.timeout);
    QCOMPARE(w.timeout->text(), QStringLiteral("2000"));
}

void TstDnsTab::startUp() {
    Window w;
    const QStringList items{"---------------------------Simple---------------------------",
                            "Get a IP from a Host Name", "Get a Host Name from a IP",
                            "------------------------Advanced------------------------",
                            "ALookup      (Name -> IP)", "PTRLookup (IP -> Name)", "MXLooup",
                            // The IPv6 questions, after the original entries.
                            "AAAALookup (Name -> IPv6)", "PTRLookup (IPv6 -> Name)"};
    QCOMPARE(w.History(w.tab->DNSMethode), items);
    QCOMPARE(w.tab->DNSMethode->currentIndex(), 1);
    QVERIFY(!w.tab->DNSCB_Host->isHidden());
    QVERIFY(w.tab->DNSCB_IP->isHidden());
    QVERIFY(w.tab->DNSCB_HostIP->isHidden());
    QCOMPARE(w.tab->DNSLabel->text(), QStringLiteral("Host name :"));
    QVERIFY(!w.tab->DNSCB_DNS->isEnabled());
    QVERIFY(!w.tab->Label51->isEnabled());
    QVERIFY(w.form.TabSheet15->DnsQuery1);
    QVERIFY(w.form.TabSheet15->WSocketDNS);
}

void TstDnsTab::navigation_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("move"); // "down" / "up" keys, or "select" an item
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("lands");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("server");
    // clang-format off
    QTest::newRow("key-down-from-2-skips-separator") << 2 << "down"   << -1 << 4 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("key-up-from-4-skips-separator")   << 4 << "up"     << -1 << 2 << "DNSCB_IP"     << "IP :"         << false;
    QTest::newRow("key-up-from-1-stays-on-1")        << 1 << "up"     << -1 << 1 << "DNSCB_Host"   << "Host name :"  << false;
    QTest::newRow("key-down-from-5")                 << 5 << "down"   << -1 << 6 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("select-0-lands-on-1")             << 6 << "select" << 0  << 1 << "DNSCB_Host"   << "Host name :"  << false;
    QTest::newRow("select-3-from-below-lands-on-2")  << 6 << "select" << 3  << 2 << "DNSCB_IP"     << "IP :"         << false;
    QTest::newRow("select-3-from-above-lands-on-4")  << 1 << "select" << 3  << 4 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("select-1-name-to-ip")             << 5 << "select" << 1  << 1 << "DNSCB_Host"   << "Host name :"  << false;
    QTest::newRow("select-2-ip-to-name")             << 1 << "select" << 2  << 2 << "DNSCB_IP"     << "IP :"         << false;
    QTest::newRow("select-5-ptr")                    << 1 << "select" << 5  << 5 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("select-6-mx")                     << 2 << "select" << 6  << 6 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("key-down-from-6-aaaa")            << 6 << "down"   << -1 << 7 << "DNSCB_HostIP" << "Host / IP :"  << true;
    QTest::newRow("select-3-from-ptr6-lands-on-2")   << 8 << "select" << 3  << 2 << "DNSCB_IP"     << "IP :"         << false;
    // clang-format on
}

void TstDnsTab::navigation() {
    QFETCH(int, from);
    QFETCH(QString, move);
    QFETCH(int, item);
    QFETCH(int, lands);
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(bool, server);
    Window w;
    QComboBox *methode = w.tab->DNSMethode;
    methode->setCurrentIndex(from);
    QCOMPARE(methode->currentIndex(), from);
    if (move == QLatin1String("down"))
        QTest::keyClick(methode, Qt::Key_Down);
    else if (move == QLatin1String("up"))
        QTest::keyClick(methode, Qt::Key_Up);
    else
        methode->setCurrentIndex(item);
    QCOMPARE(methode->currentIndex(), lands);
    // Exactly one input box is shown.
    for (QComboBox *input : {w.tab->DNSCB_Host, w.tab->DNSCB_IP, w.tab->DNSCB_HostIP})
        QCOMPARE(!input->isHidden(), input->objectName() == box);
    QCOMPARE(w.tab->DNSLabel->text(), caption);
    QCOMPARE(w.tab->DNSCB_DNS->isEnabled(), server);
    QCOMPARE(w.tab->Label51->isEnabled(), server);
}

void TstDnsTab::inputErrors_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("name-empty")             << 1 << ""      << "127.0.0.1" << "Error : you must enter a Host Name";
    QTest::newRow("name-blank")             << 1 << "   "   << ""          << "Error : you must enter a Host Name";
    QTest::newRow("ip-empty")               << 2 << ""      << "127.0.0.1" << "Error : you must enter a IP";
    QTest::newRow("a-server-empty")         << 4 << "x.qvx" << ""          << "Error : you must enter a DNS server";
    // The server is checked before the name.
    QTest::newRow("mx-server-and-name-empty") << 6 << ""    << ""          << "Error : you must enter a DNS server";
    QTest::newRow("ptr-name-empty")         << 5 << ""      << "127.0.0.1" << "Error : you must enter a Host Name or a IP";
    QTest::newRow("a-name-blank")           << 4 << " "     << "127.0.0.1" << "Error : you must enter a Host Name or a IP";
    // clang-format on
}

void TstDnsTab::inputErrors() {
    QFETCH(int, method);
    QFETCH(QString, input);
    QFETCH(QString, server);
    QFETCH(QString, message);
    Window w;
    w.tab->SetResult(QStringLiteral("previous"));
    w.tab->DNSMethode->setCurrentIndex(method);
    for (QComboBox *box : {w.tab->DNSCB_Host, w.tab->DNSCB_IP, w.tab->DNSCB_HostIP})
        box->setCurrentText(input);
    w.tab->DNSCB_DNS->setCurrentText(server);
    w.tab->DNSStart->click();
    QCOMPARE(w.Status(), message);
    QVERIFY(!w.tab->Ani8->Active());
    QCOMPARE(w.tab->Result_DNS->text(), QString());
    // Nothing was sent: not even the request's ID row.
    QCOMPARE(w.tab->lvDNS->RowCount(), 0);
    QCOMPARE(w.tab->DumpDNS->toPlainText(), QString());
}

void TstDnsTab::enterStartsQuery_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::newRow("enter-in-host") << 1 << "DNSCB_Host"
                                   << "Error : you must enter a Host Name";
    QTest::newRow("enter-in-ip") << 2 << "DNSCB_IP"
                                 << "Error : you must enter a IP";
    QTest::newRow("enter-in-hostip") << 4 << "DNSCB_HostIP"
                                     << "Error : you must enter a DNS server";
    QTest::newRow("enter-in-server") << 6 << "DNSCB_DNS"
                                     << "Error : you must enter a DNS server";
    QTest::newRow("enter-in-methode") << 5 << "DNSMethode"
                                      << "Error : you must enter a DNS server";
}

void TstDnsTab::enterStartsQuery() {
    QFETCH(int, method);
    QFETCH(QString, box);
    QFETCH(QString, message);
    Window w;
    w.tab->DNSMethode->setCurrentIndex(method);
    // The options may have put the local DNS server in its box.
    for (QComboBox *input : {w.tab->DNSCB_Host, w.tab->DNSCB_IP, w.tab->DNSCB_HostIP, w.tab->DNSCB_DNS})
        input->setCurrentText(QString());
    auto *widget = w.tab->findChild<QComboBox *>(box);
    QVERIFY(widget);
    QTest::keyClick(widget, Qt::Key_Return);
    QCOMPARE(w.Status(), message);
    if (widget->lineEdit()) {
        w.tab->DNSStatusBar->SetPanelText(TDNSTab::StatusPanel, QString());
        QTest::keyClick(widget->lineEdit(), Qt::Key_Enter);
        QCOMPARE(w.Status(), message);
    }
}

void TstDnsTab::advancedQuery_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("responseCode");
    QTest::addColumn<QStringList>("answerTypes");
    QTest::addColumn<QString>("dataRow");
    QTest::addColumn<QStringList>("data"); // the data rows' values, sorted
    const QStringList twelve(12, QStringLiteral("12"));
    QStringList ptrNames;
    for (int i = 1; i <= 12; ++i)
        ptrNames << QStringLiteral("ptr%1.qvx.test").arg(i);
    // clang-format off
    QTest::newRow("mx-three")       << 6 << "mail.qvx.test"    << 0 << QStringList{"15", "15", "15"} << "   MXExchange"
                                    << QStringList{"mx1.qvx.test", "mx2.qvx.test", "mx3.qvx.test"};
    QTest::newRow("a-host")         << 4 << "host.qvx.test"    << 0 << QStringList{"1"}              << "   Address"
                                    << QStringList{"198.51.100.7"};
    // The alias's own record carries no data row; the address follows it.
    QTest::newRow("a-cname-then-a") << 4 << "alias.qvx.test"   << 0 << QStringList{"5", "1"}         << "   Address"
                                    << QStringList{"198.51.100.7"};
    QTest::newRow("ptr-host")       << 5 << "198.51.100.7"     << 0 << QStringList{"12"}             << "   Hostname"
                                    << QStringList{"host.qvx.test"};
    QTest::newRow("a-nxdomain")     << 4 << "missing.qvx.test" << 3 << QStringList{}                 << "   Address"
                                    << QStringList{};
    QTest::newRow("a-trailing-dot") << 4 << "host.qvx.test."   << 0 << QStringList{"1"}              << "   Address"
                                    << QStringList{"198.51.100.7"};
    // IPv6: AAAA answers and the reverse name of an IPv6 address (either PTR entry).
    QTest::newRow("aaaa-dual")      << 7 << "dual.qvx.test"    << 0 << QStringList{"28"}             << "   Address"
                                    << QStringList{"2001:db8::8"};
    QTest::newRow("aaaa-v4-only")   << 7 << "host.qvx.test"    << 0 << QStringList{}                 << "   Address"
                                    << QStringList{};
    QTest::newRow("ptr6-ipv6")      << 8 << "2001:db8::9"      << 0 << QStringList{"12"}             << "   Hostname"
                                    << QStringList{"v6only.qvx.test"};
    QTest::newRow("ptr-ipv6")       << 5 << "2001:DB8:0::8"    << 0 << QStringList{"12"}             << "   Hostname"
                                    << QStringList{"dual.qvx.test"};
    // Twelve answers, ten names kept: the last two answers show no name row.
    QTest::newRow("ptr-twelve-keeps-ten") << 5 << "203.0.113.9" << 0 << twelve << "   Hostname"
                                          << QStringList{};
    // clang-format on
}

void TstDnsTab::advancedQuery() {
    QFETCH(int, method);
    QFETCH(QString, host);
    QFETCH(int, responseCode);
    QFETCH(QStringList, answerTypes);
    QFETCH(QString, dataRow);
    QFETCH(QStringList, data);
    Window w;
    w.Advanced(method, QStringLiteral("127.0.0.1"), host);
    QCOMPARE(w.Status(), QStringLiteral("Waiting for DNS..."));
    QVERIFY(w.tab->Ani8->Active());
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());

    QCOMPARE(w.tab->lvDNS->Cell(0, 0), QStringLiteral("Request ID"));
    QCOMPARE(w.Values(QStringLiteral("ID")), QStringList{w.tab->lvDNS->Cell(0, 1)});
    QCOMPARE(w.Values(QStringLiteral("ResponseCode")), QStringList{QString::number(responseCode)});
    QCOMPARE(w.Values(QStringLiteral("ANCount")), QStringList{QString::number(answerTypes.size())});
    QCOMPARE(w.Values(QStringLiteral("   AnswerType")), answerTypes);
    QStringList numbers;
    for (int i = 1; i <= answerTypes.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(w.Values(QStringLiteral("Answer #")), numbers);

    QStringList values = w.Values(dataRow);
    if (QTest::currentDataTag() == QLatin1String("ptr-twelve-keeps-ten")) {
        QCOMPARE(values.size(), 10);
    } else {
        QStringList sorted = values;
        sorted.sort();
        QCOMPARE(sorted, data);
    }
    // The main answer is the last data value, in capitals.
    QCOMPARE(w.tab->Result_DNS->text(), values.isEmpty() ? QString() : values.last().toUpper());
    if (dataRow == QLatin1String("   MXExchange")) {
        QStringList preferences = w.Values(QStringLiteral("   MXPreference"));
        preferences.sort();
        QCOMPARE(preferences, (QStringList{"10", "20", "30"}));
        QCOMPARE(w.tab->Result_DNS->text(), w.Values(dataRow).at(2).toUpper());
    }
    // A response, even a name error, adds the name and the server to their histories.
    QCOMPARE(w.History(w.tab->DNSCB_HostIP), QStringList{host});
    QCOMPARE(w.History(w.tab->DNSCB_DNS), QStringList{"127.0.0.1"});
    QCOMPARE(w.DumpLines().first(), QStringLiteral("Size Of The Response dump (%1 bytes)")
                                        .arg(w.Values(QStringLiteral("ResponseLen")).value(0)));
}

// The DNS server given as an IPv6 address (dnsmasq listens on ::1 as well).
void TstDnsTab::advancedQueryToIPv6Server() {
    Window w;
    w.Advanced(7, QStringLiteral("::1"), QStringLiteral("dual.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Values(QStringLiteral("   Address")), QStringList{"2001:db8::8"});
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("2001:DB8::8"));
    QCOMPARE(w.History(w.tab->DNSCB_DNS), QStringList{"::1"});
}

void TstDnsTab::responseRowsInOrder() {
    Window w;
    w.Advanced(4, QStringLiteral("127.0.0.1"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    const QStringList names{
        "Request ID",         "ID",           "ResponseCode",  "OpCode",   "Authoritative", "Truncation",
        "RecursionAvailable", "QDCount",      "ANCount",       "NSCount",  "ARCount",       "ResponseLen",
        "QuestionName",       "QuestionType", "QuestionClass", "Answer #", "   AnswerName", "   AnswerType",
        "   AnswerClass",     "   AnswerTTL", "   Address"};
    QCOMPARE(w.Names(), names);
    const QStringList rows = w.Rows();
    QCOMPARE(rows.at(0), QStringLiteral("Request ID=") + w.Ids(1).at(0));
    QCOMPARE(rows.at(1), QStringLiteral("ID=") + w.Ids(1).at(0));
    QCOMPARE(rows.at(3), QStringLiteral("OpCode=0"));
    QCOMPARE(rows.at(5), QStringLiteral("Truncation=0"));
    QCOMPARE(rows.at(7), QStringLiteral("QDCount=1"));
    QCOMPARE(rows.at(12), QStringLiteral("QuestionName=host.qvx.test"));
    QCOMPARE(rows.at(13), QStringLiteral("QuestionType=1"));
    QCOMPARE(rows.at(14), QStringLiteral("QuestionClass=1"));
    QCOMPARE(rows.at(15), QStringLiteral("Answer #=1"));
    QCOMPARE(rows.at(16), QStringLiteral("   AnswerName=host.qvx.test"));
    QCOMPARE(rows.at(18), QStringLiteral("   AnswerClass=1"));
    QCOMPARE(rows.at(19), QStringLiteral("   AnswerTTL=300"));
    QCOMPARE(rows.at(20), QStringLiteral("   Address=198.51.100.7"));
    for (const QString flag : {"Authoritative", "RecursionAvailable"})
        QVERIFY2(QStringList({"0", "1"}).contains(w.Values(flag).value(0)), qPrintable(flag));
}

void TstDnsTab::dumpOfSignedBytes() {
    // A fixed response whatever the question, but for the request's ID, which
    // an answer must carry: one question "a", one
    // answer whose owner is a pointer (0xC0 0x0C), a TTL with the top bit set,
    // and data bytes on both sides of the printable range.
    // clang-format off
    const QByteArray response = QByteArray::fromHex(
        "0001 8180 0001 0001 0000 0000"   // header: ID, QR RD RA, QD 1, AN 1
        "01 61 00 0001 0001"              // question: "a", A, IN
        "c00c 0001 0001 ff802041 0004"    // answer: pointer to 12, A, IN, TTL, RDLENGTH
        "7e 20 7f 80");                   // 126.32.127.128
    // After the two bytes of the ID, which the request chose.
    const QString formatted = QStringLiteral(
        "<-127><-128><0><1><0><1><0><0><0><0>"
        "<1>a<0><0><1><0><1>"
        "<-64><12><0><1><0><1><-1><-128> A<0><4>"
        "~ <127><-128>");
    const QString raw = QStringLiteral(
        "-127-12801010000"
        "1a00101"
        "-64120101-1-128 A04"
        "~ 127-128");
    // clang-format on
    UdpResponder server("127.0.0.5", 53);
    QVERIFY(server.IsOpen());
    server.Serve([&](const QByteArray &request) { return QByteArray(request.left(2) + response.mid(2)); });
    Window w;
    w.Advanced(4, QStringLiteral("127.0.0.5"), QStringLiteral("a"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QStringList expected{"Size Of The Response dump (35 bytes)",
                         "",
                         "",
                         "Formated Response :",
                         "",
                         formatted,
                         "",
                         "",
                         "Brute Response :",
                         "",
                         raw};
    // The ID's two bytes as the dump writes any byte: signed, printable ones as they are.
    const quint16 id = w.Ids(1).at(0).toUShort();
    QString idFormatted, idRaw;
    for (const qint8 byte : {qint8(id >> 8), qint8(id & 0xFF)}) {
        const bool printable = byte >= 32 && byte <= 126;
        idFormatted += printable ? QString(QLatin1Char(char(byte))) : QStringLiteral("<%1>").arg(int(byte));
        idRaw += printable ? QString(QLatin1Char(char(byte))) : QString::number(int(byte));
    }
    expected[5] = idFormatted + formatted;
    expected[10] = idRaw + raw;
    QCOMPARE(w.DumpLines(), expected);
    QCOMPARE(w.Values(QStringLiteral("ID")), w.Ids(1));
    QCOMPARE(w.Values(QStringLiteral("RecursionAvailable")), QStringList{"1"});
    QCOMPARE(w.Values(QStringLiteral("   AnswerName")), QStringList{"a"});
    QCOMPARE(w.Values(QStringLiteral("   AnswerTTL")), QStringList{"-8380351"});
    QCOMPARE(w.Values(QStringLiteral("   Address")), QStringList{"126.32.127.128"});
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("126.32.127.128"));
}

void TstDnsTab::twoQueriesWithoutAutoClear() {
    Window w;
    w.autoClear->setChecked(false);
    w.Advanced(4, QStringLiteral("127.0.0.1"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    const QStringList first = w.Rows();
    const QStringList firstDump = w.DumpLines();
    w.Advanced(6, QStringLiteral("127.0.0.1"), QStringLiteral("mail.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());

    // Both sets of rows, one after the other, each with its own request ID.
    const QStringList rows = w.Rows();
    QCOMPARE(rows.mid(0, first.size()), first);
    QCOMPARE(rows.at(first.size()), QStringLiteral("Request ID=") + w.Ids(2).at(1));
    QCOMPARE(w.Values(QStringLiteral("Request ID")), w.Ids(2));
    QCOMPARE(w.Values(QStringLiteral("QuestionName")), (QStringList{"host.qvx.test", "mail.qvx.test"}));
    QCOMPARE(w.Values(QStringLiteral("   MXExchange")).size(), 3);
    // Both dumps, the first one first.
    const QStringList dump = w.DumpLines();
    QCOMPARE(dump.mid(0, firstDump.size()), firstDump);
    QVERIFY(dump.at(firstDump.size()).startsWith(QLatin1String("Size Of The Response dump (")));
    QCOMPARE(dump.filter(QStringLiteral("Size Of The Response dump")).size(), 2);
    QCOMPARE(dump.filter(QStringLiteral("Brute Response :")).size(), 2);
    // The histories keep both names, the newest first, and one server.
    QCOMPARE(w.History(w.tab->DNSCB_HostIP), (QStringList{"mail.qvx.test", "host.qvx.test"}));
    QCOMPARE(w.History(w.tab->DNSCB_DNS), QStringList{"127.0.0.1"});
}

void TstDnsTab::autoClearKeepsOnlyTheLastQuery() {
    Window w;
    QVERIFY(w.autoClear->isChecked());
    w.Advanced(4, QStringLiteral("127.0.0.1"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    const QStringList firstId = w.Values(QStringLiteral("Request ID"));
    QCOMPARE(firstId.size(), 1);
    w.Advanced(6, QStringLiteral("127.0.0.1"), QStringLiteral("mail.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Values(QStringLiteral("Request ID")),
             QStringList{QString::number(quint16(firstId.at(0).toUShort() + 1))});
    QCOMPARE(w.tab->lvDNS->Cell(0, 0), QStringLiteral("Request ID"));
    QCOMPARE(w.DumpLines().filter(QStringLiteral("Size Of The Response dump")).size(), 1);
    QCOMPARE(w.DumpLines().first(), QStringLiteral("Size Of The Response dump (%1 bytes)")
                                        .arg(w.Values(QStringLiteral("ResponseLen")).value(0)));
}

void TstDnsTab::rowChangeCopiesValue() {
    Window w;
    w.Advanced(6, QStringLiteral("127.0.0.1"), QStringLiteral("mail.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    const int question = int(w.Names().indexOf(QStringLiteral("QuestionName")));
    QVERIFY(question > 0);
    w.tab->lvDNS->setCurrentItem(w.tab->lvDNS->topLevelItem(question));
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("MAIL.QVX.TEST"));
    const int count = int(w.Names().indexOf(QStringLiteral("ANCount")));
    w.tab->lvDNS->setCurrentItem(w.tab->lvDNS->topLevelItem(count));
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("3"));
}

void TstDnsTab::clearKeepsResultAndStatus() {
    Window w;
    w.Advanced(4, QStringLiteral("127.0.0.1"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    w.tab->DNSStatusBar->SetPanelText(TDNSTab::StatusPanel, QStringLiteral("kept"));
    w.tab->DNSClear->click();
    QCOMPARE(w.tab->lvDNS->RowCount(), 0);
    QCOMPARE(w.tab->DumpDNS->toPlainText(), QString());
    QVERIFY(w.tab->lvDNS->isVisibleTo(w.tab));
    QVERIFY(w.tab->DumpDNS->isVisibleTo(w.tab));
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("198.51.100.7"));
    QCOMPARE(w.Status(), QStringLiteral("kept"));
}

void TstDnsTab::simpleQuery_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("results");
    // clang-format off
    QTest::newRow("name-from-hosts-file")  << 1 << "hosts-only.qvx.test" << QStringList{"192.0.2.10"};
    QTest::newRow("name-from-dns")         << 1 << "host.qvx.test"       << QStringList{"198.51.100.7"};
    QTest::newRow("name-dotted-address")   << 1 << "192.0.2.33"          << QStringList{"192.0.2.33"};
    QTest::newRow("ip-to-name-from-dns")   << 2 << "198.51.100.7"        << QStringList{"host.qvx.test"};
    QTest::newRow("ip-to-name-from-hosts") << 2 << "192.0.2.10"          << QStringList{"hosts-only.qvx.test"};
    // IPv6: a name with an IPv6 address only, an IPv6 address, and back to a name.
    QTest::newRow("name-v6-only")          << 1 << "v6only.qvx.test"     << QStringList{"2001:db8::9"};
    QTest::newRow("name-ipv6-address")     << 1 << "2001:DB8:0::5"       << QStringList{"2001:db8::5"};
    QTest::newRow("ipv6-to-name-from-dns") << 2 << "2001:db8::8"         << QStringList{"dual.qvx.test"};
    // clang-format on
}

void TstDnsTab::simpleQuery() {
    QFETCH(int, method);
    QFETCH(QString, input);
    QFETCH(QStringList, results);
    Window w;
    w.tab->DNSMethode->setCurrentIndex(method);
    QComboBox *box = method == 1 ? w.tab->DNSCB_Host : w.tab->DNSCB_IP;
    QComboBox *other = method == 1 ? w.tab->DNSCB_IP : w.tab->DNSCB_Host;
    box->setCurrentText(input);
    w.tab->DNSStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QStringList rows;
    for (int n = 0; n < results.size(); ++n)
        rows << QStringLiteral("IP #%1=%2").arg(n + 1).arg(results[n]);
    QCOMPARE(w.Rows(), rows);
    QCOMPARE(w.tab->Result_DNS->text(), results.first().toUpper());
    QCOMPARE(w.History(box), QStringList{input});
    // The other simple box held nothing, so its history gains nothing.
    QCOMPARE(other->count(), 0);
    QCOMPARE(w.tab->DumpDNS->toPlainText(), QString());
}

// A name with addresses of both families shows every one of them, in the
// system's order.
void TstDnsTab::simpleQueryBothFamilies() {
    Window w;
    w.tab->DNSMethode->setCurrentIndex(1);
    w.tab->DNSCB_Host->setCurrentText(QStringLiteral("dual.qvx.test"));
    w.tab->DNSStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Names(), (QStringList{"IP #1", "IP #2"}));
    QStringList addresses = w.Values(QStringLiteral("IP #1")) + w.Values(QStringLiteral("IP #2"));
    QCOMPARE(w.tab->Result_DNS->text(), addresses.first().toUpper());
    addresses.sort();
    QCOMPARE(addresses, (QStringList{"198.51.100.8", "2001:db8::8"}));
}

void TstDnsTab::simpleQueryNotFound_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("status");
    // The number, then what it means in words.
    // clang-format off
    QTest::newRow("name-missing")        << 1 << "missing.qvx.test" << "Not found, ERROR #11001: Host not found";
    QTest::newRow("ip-not-an-address")   << 2 << "host.qvx.test"    << "Not found, ERROR #11001: Host not found";
    QTest::newRow("ip-without-name")     << 2 << "198.51.100.99"    << "Not found, ERROR #11001: Host not found";
    // Too long for a host name: refused by the socket itself.
    QTest::newRow("name-too-long")       << 1 << QString(300, 'x')  << "Not found, ERROR #10022: Invalid argument";
    // clang-format on
}

void TstDnsTab::simpleQueryNotFound() {
    QFETCH(int, method);
    QFETCH(QString, input);
    QFETCH(QString, status);
    Window w;
    w.tab->DNSMethode->setCurrentIndex(method);
    (method == 1 ? w.tab->DNSCB_Host : w.tab->DNSCB_IP)->setCurrentText(input);
    w.tab->DNSStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), status);
    QCOMPARE(w.tab->lvDNS->RowCount(), 0);
    QCOMPARE(w.tab->Result_DNS->text(), QString());
    QCOMPARE(w.tab->DNSCB_Host->count(), 0);
    QCOMPARE(w.tab->DNSCB_IP->count(), 0);
}

void TstDnsTab::serverPortClosed() {
    // Nothing listens on 127.0.0.4:53. Whether the socket layer reports the
    // refusal or nothing comes back at all, the tab ends up idle with a
    // message, and neither history grows.
    Window w;
    w.timeout->setText(QStringLiteral("300"));
    w.Advanced(4, QStringLiteral("127.0.0.4"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    const QStringList outcomes{"Not found, ERROR #10054: Connection reset by peer",
                               "Not found, ERROR #10061: Connection refused",
                               "No answer from DNS server 127.0.0.4 within 300 ms"};
    QVERIFY2(outcomes.contains(w.Status()), qPrintable(w.Status()));
    QCOMPARE(w.Rows(), QStringList{QStringLiteral("Request ID=") + w.Ids(1).at(0)});
    QCOMPARE(w.tab->DumpDNS->toPlainText(), QString());
    QCOMPARE(w.tab->DNSCB_HostIP->count(), 0);
    QCOMPARE(w.tab->DNSCB_DNS->count(), 0);
}

void TstDnsTab::noAnswerTimesOut() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    Window w;
    w.timeout->setText(QStringLiteral("300"));
    w.Advanced(4, QStringLiteral("127.0.0.2"), QStringLiteral("host.qvx.test"));
    QCOMPARE(w.Status(), QStringLiteral("Waiting for DNS..."));
    QVERIFY(w.tab->Ani8->Active());
    QTRY_VERIFY_WITH_TIMEOUT(!w.tab->Ani8->Active(), 10000);
    QCOMPARE(w.Status(), QStringLiteral("No answer from DNS server 127.0.0.2 within 300 ms"));
    QCOMPARE(w.Rows(), QStringList{QStringLiteral("Request ID=") + w.Ids(1).at(0)});
    QCOMPARE(w.tab->DNSCB_HostIP->count(), 0);
    // The request was really sent there.
    QVERIFY(!silent.Receive(5000).isEmpty());

    // The next query works as ever.
    w.autoClear->setChecked(false);
    w.Advanced(4, QStringLiteral("127.0.0.1"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Values(QStringLiteral("Request ID")), w.Ids(2));
    QCOMPARE(w.Values(QStringLiteral("   Address")), QStringList{"198.51.100.7"});
}

void TstDnsTab::newQueryWhileWaiting() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    Window w;
    w.timeout->setText(QStringLiteral("600000"));
    w.autoClear->setChecked(false);
    w.Advanced(4, QStringLiteral("127.0.0.2"), QStringLiteral("host.qvx.test"));
    QVERIFY(!silent.Receive(5000).isEmpty());
    QCOMPARE(w.Status(), QStringLiteral("Waiting for DNS..."));
    // The waiting one is abandoned; the new one is answered.
    w.Advanced(6, QStringLiteral("127.0.0.1"), QStringLiteral("mail.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.Values(QStringLiteral("Request ID")), w.Ids(2));
    QCOMPARE(w.Values(QStringLiteral("ID")), w.Ids(2).mid(1));
    QCOMPARE(w.Values(QStringLiteral("   MXExchange")).size(), 3);
}

void TstDnsTab::lateAnswerAfterTimeout() {
    // The server answers after 1.5 s; the tab gives up waiting after 100 ms but
    // keeps the request open, so the answer is still shown when it comes.
    UdpResponder late("127.0.0.3", 53);
    QVERIFY(late.IsOpen());
    late.Serve(
        [](const QByteArray &request) {
            return UdpResponder::Answer(request, "8180", 1,
                                        QByteArray::fromHex("c00c 0001 0001 0000012c 0004 c6336407"));
        },
        1500);
    Window w;
    w.timeout->setText(QStringLiteral("100"));
    w.Advanced(4, QStringLiteral("127.0.0.3"), QStringLiteral("host.qvx.test"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Status(), QStringLiteral("No answer from DNS server 127.0.0.3 within 100 ms"),
                              10000);
    QVERIFY(!w.tab->Ani8->Active());
    QTRY_COMPARE_WITH_TIMEOUT(w.Values(QStringLiteral("   Address")), QStringList{"198.51.100.7"}, 10000);
    QCOMPARE(w.Status(), QString());
    QCOMPARE(w.tab->Result_DNS->text(), QStringLiteral("198.51.100.7"));
}

void TstDnsTab::simpleQueryWhileAdvancedWaits() {
    UdpResponder silent("127.0.0.2", 53);
    QVERIFY(silent.IsOpen());
    Window w;
    w.timeout->setText(QStringLiteral("600000"));
    w.autoClear->setChecked(false);
    w.Advanced(4, QStringLiteral("127.0.0.2"), QStringLiteral("host.qvx.test"));
    QVERIFY(!silent.Receive(5000).isEmpty());
    w.tab->DNSMethode->setCurrentIndex(1);
    w.tab->DNSCB_Host->setCurrentText(QStringLiteral("hosts-only.qvx.test"));
    w.tab->DNSStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.Values(QStringLiteral("IP #1")), QStringList{"192.0.2.10"}, 10000);
    // The advanced request is still open: its waiting stays in sight.
    QCOMPARE(w.Status(), QStringLiteral("Waiting for DNS..."));
    QVERIFY(w.tab->Ani8->Active());
}

void TstDnsTab::answerProblemsSaid_data() {
    QTest::addColumn<QByteArray>("records"); // after the echoed question
    QTest::addColumn<int>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("addresses");
    // clang-format off
    // The question name sits at offset 12; the answers start at 31 (0x1f) for "host.qvx.test".
    // An owner that points to itself: no name, though the address reads well.
    QTest::newRow("owner-loop") << QByteArray::fromHex(
        "c01f 0001 0001 0000003c 0004 c6336407") << 1
        << "Malformed answer: 1 record(s) whose name or data could not be decoded" << QStringList{};
    // The header claims three answers, the data holds one.
    QTest::newRow("cut-short") << QByteArray::fromHex(
        "c00c 0001 0001 0000003c 0004 c6336407") << 3
        << "Answer cut short (truncated): it ends inside a record, 1 of 3 records read"
        << QStringList{"198.51.100.7"};
    // clang-format on
}

// An answer whose records could not all be decoded says so, and such a record
// is not shown as an answer (no address of it).
void TstDnsTab::answerProblemsSaid() {
    QFETCH(QByteArray, records);
    QFETCH(int, answers);
    QFETCH(QString, status);
    QFETCH(QStringList, addresses);
    UdpResponder server("127.0.0.5", 53);
    QVERIFY(server.IsOpen());
    server.Serve(
        [&](const QByteArray &request) { return UdpResponder::Answer(request, "8180", answers, records); });
    Window w;
    w.Advanced(4, QStringLiteral("127.0.0.5"), QStringLiteral("host.qvx.test"));
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), status);
    QCOMPARE(w.Values(QStringLiteral("   Address")), addresses);
    QCOMPARE(w.Values(QStringLiteral("   Malformed")).size(), addresses.isEmpty() ? 1 : 0);
}

void TstDnsTab::serverErrorsInWords_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    // clang-format off
    QTest::newRow("server-with-port") << "198.51.100.53:5353" << "host.qvx.test"
        << "Not found, ERROR #10022: Invalid argument: the DNS server '198.51.100.53:5353' is not an address (a port cannot be given with it)";
    QTest::newRow("server-unknown")   << "nosuchserver.qvx.test" << "host.qvx.test"
        << "Not found, ERROR #10022: Invalid argument: the DNS server 'nosuchserver.qvx.test' was not found";
    QTest::newRow("label-over-63")    << "127.0.0.1" << QString(64, 'a') + ".qvx.test"
        << "Not found, ERROR #10022: Invalid argument: a label of the name is longer than 63 characters";
    // clang-format on
}

// The number keeps its place at the start; what went wrong follows in words.
void TstDnsTab::serverErrorsInWords() {
    QFETCH(QString, server);
    QFETCH(QString, name);
    QFETCH(QString, status);
    Window w;
    w.Advanced(4, server, name);
    QTRY_VERIFY_WITH_TIMEOUT(Answered(w), 10000);
    QCOMPARE(w.Status(), status);
}

QTEST_MAIN(TstDnsTab)
#include "tst_dnstab.moc"
