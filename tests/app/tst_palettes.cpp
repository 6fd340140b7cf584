// The window's own colours on a light and on a dark palette: the red of an
// invalid range in the IP scan editor, the lime and red bars of the ping
// graph, the lime, red and tooltip grounds of the options dialog's DNS server
// note, and every other colour a control of the window sets for itself, each
// read against what it is drawn on (text 4.5 to 1, bars 3 to 1).
#include "app/OptionForm.h"
#include "app/TForm1.h"
#include "core/Proceduresregini.h"
#include "core/SysHelpers.h"
#include "tabs/icmp/IPScanTab.h"
#include "tabs/icmp/PingTab.h"
#include "ui/ReadableColour.h"
#include "ui/widgets/TPerformanceGraph.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QPalette Dark() {
    QPalette dark;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, QColor(255, 255, 220)); // a light tooltip on a dark window
    dark.setColor(QPalette::ToolTipText, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

bool Reddish(const QColor &colour) {
    const QColor hsl = colour.toHsl();
    return hsl.hslHue() == 0 && hsl.hslSaturation() > 200;
}

QString Pair(const QColor &fore, const QColor &ground) {
    return QStringLiteral("%1 on %2 (%3)")
        .arg(fore.name(), ground.name())
        .arg(qvx::ContrastRatio(fore, ground), 0, 'f', 2);
}

} // namespace

class TstPalettes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readableColour_data();
    void readableColour();
    void rangeEditorRed_data();
    void rangeEditorRed();
    void graphBars_data();
    void graphBars();
    void dnsServerNote_data();
    void dnsServerNote();

private:
    static void AddPalettes();
    void UseResolver(const QByteArray &content);

    QTemporaryDir m_dir;
    QPalette m_original;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TOptionForm> m_options;
};

void TstPalettes::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    qvx::SetPrefProgramFile(m_dir.filePath(QStringLiteral("QVX")));
    m_original = QApplication::palette();
}

void TstPalettes::cleanupTestCase() {
    qvx::SetResolverConfigPath(QString());
    qvx::SetPrefProgramFile(QString());
}

void TstPalettes::init() {
    QFETCH(QString, palette);
    QApplication::setPalette(palette == QLatin1String("dark") ? Dark()
                                                              : QApplication::style()->standardPalette());
}

void TstPalettes::cleanup() {
    m_options.reset();
    m_form.reset();
    QApplication::setPalette(m_original);
}

void TstPalettes::AddPalettes() {
    QTest::addColumn<QString>("palette");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void TstPalettes::UseResolver(const QByteArray &content) {
    const QString path = m_dir.filePath(QStringLiteral("resolv.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    qvx::SetResolverConfigPath(path);
}

void TstPalettes::readableColour_data() {
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("kept");
    // clang-format off
    QTest::newRow("red-on-black-kept")     << QString() << QColor(Qt::red)      << QColor(Qt::black)      << 4.5 << true;
    QTest::newRow("red-on-white-darker")   << QString() << QColor(Qt::red)      << QColor(Qt::white)      << 4.5 << false;
    QTest::newRow("red-on-dark-lighter")   << QString() << QColor(Qt::red)      << QColor(35, 35, 35)     << 4.5 << false;
    QTest::newRow("lime-on-white-darker")  << QString() << QColor(0, 255, 0)    << QColor(Qt::white)      << 3.0 << false;
    QTest::newRow("lime-under-white-text") << QString() << QColor(0, 255, 0)    << QColor(230, 230, 230)  << 4.5 << false;
    QTest::newRow("grey-on-mid-grey")      << QString() << QColor(128, 128, 128) << QColor(119, 119, 119) << 4.5 << false;
    // clang-format on
}

// A colour that reads is kept; one that does not becomes the nearest shade of
// its hue that does.
void TstPalettes::readableColour() {
    QFETCH(QColor, colour);
    QFETCH(QColor, ground);
    QFETCH(double, minimum);
    QFETCH(bool, kept);
    const QColor readable = qvx::ReadableColour(colour, ground, minimum);
    QVERIFY2(qvx::ContrastRatio(readable, ground) >= minimum, qPrintable(Pair(readable, ground)));
    QCOMPARE(readable == colour, kept);
    if (!kept && colour.hslSaturation() > 0)
        QCOMPARE(readable.toHsl().hslHue(), colour.toHsl().hslHue());
}

void TstPalettes::rangeEditorRed_data() {
    AddPalettes();
}

// An invalid octet and the range it spoils turn red, a red that reads on the
// edit's and the window's ground; valid again, the octet takes the palette's
// own text colour.
void TstPalettes::rangeEditorRed() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
    TIPScanTab *scan = m_form->TabSheet11;
    m_form->PageControl1->setCurrentWidget(scan);
    scan->RC->click();
    scan->IP1->setText(QStringLiteral("198"));
    scan->IP2->setText(QStringLiteral("51"));
    scan->IP3->setText(QStringLiteral("100"));
    QCOMPARE(scan->FromIP->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
    scan->IP1->setText(QStringLiteral("999"));
    const QPalette edit = scan->IP1->palette();
    QVERIFY(Reddish(edit.color(QPalette::Text)));
    QVERIFY2(qvx::ContrastRatio(edit.color(QPalette::Text), edit.color(QPalette::Base)) >= qvx::kTextContrast,
             qPrintable(Pair(edit.color(QPalette::Text), edit.color(QPalette::Base))));
    for (QLabel *label : {scan->FromIP, scan->ToIP}) {
        const QPalette colours = label->palette();
        QVERIFY(Reddish(colours.color(QPalette::WindowText)));
        QVERIFY2(qvx::ContrastRatio(colours.color(QPalette::WindowText), colours.color(QPalette::Window)) >=
                     qvx::kTextContrast,
                 qPrintable(Pair(colours.color(QPalette::WindowText), colours.color(QPalette::Window))));
    }
    scan->IP1->setText(QStringLiteral("198"));
    QCOMPARE(scan->IP1->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    QCOMPARE(scan->FromIP->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
}

void TstPalettes::graphBars_data() {
    AddPalettes();
}

// The graph's lime and red bars as painted, against the graph's ground.
void TstPalettes::graphBars() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
    TPerformanceGraph *graph = m_form->TabSheet8->PingPerformanceGraph;
    m_form->PageControl1->setCurrentWidget(m_form->TabSheet8);
    graph->SetStepSize(10);
    graph->AddPoint(QColor(0, 255, 0), 100);
    graph->AddPoint(QColor(255, 0, 0), 100);
    graph->Update();
    const QImage image = graph->grab().toImage();
    const QColor ground = image.pixelColor(0, 0);
    const int y = image.height() - 2;
    const QColor red = image.pixelColor(image.width() - 5, y);
    const QColor lime = image.pixelColor(image.width() - 15, y);
    QVERIFY(red != ground && lime != ground);
    QVERIFY2(qvx::ContrastRatio(red, ground) >= qvx::kMarkContrast, qPrintable(Pair(red, ground)));
    QVERIFY2(qvx::ContrastRatio(lime, ground) >= qvx::kMarkContrast, qPrintable(Pair(lime, ground)));
}

void TstPalettes::dnsServerNote_data() {
    AddPalettes();
}

// The options dialog's note on the local DNS server: on lime when found, on
// red when not, in the tooltip's colours when the user enters one; its text
// reads on each.
void TstPalettes::dnsServerNote() {
    for (const QByteArray &resolver : {QByteArray("nameserver 192.0.2.53\n"), QByteArray("# none\n")}) {
        UseResolver(resolver);
        m_form = std::make_unique<TForm1>();
        m_options = std::make_unique<TOptionForm>(m_form.get());
        auto *note = m_options->findChild<QLabel *>(QStringLiteral("AutoFindServerINFO"));
        QVERIFY(note);
        const auto check = [note](const char *what) {
            const QPalette colours = note->palette();
            const QColor text = colours.color(QPalette::WindowText);
            const QColor ground = colours.color(QPalette::Window);
            QVERIFY2(qvx::ContrastRatio(text, ground) >= qvx::kTextContrast,
                     qPrintable(QString::fromLatin1(what) + QStringLiteral(": ") + Pair(text, ground)));
        };
        const QColor found = note->palette().color(QPalette::Window).toHsl();
        QCOMPARE(found.hslHue(), resolver.startsWith("nameserver") ? 120 : 0);
        check(resolver.startsWith("nameserver") ? "found" : "not found");
        auto *enter = m_options->findChild<QRadioButton *>(QStringLiteral("EnterLocalServer"));
        QVERIFY(enter);
        enter->click();
        check("entered");
        m_options.reset();
        m_form.reset();
    }
}

QTEST_MAIN(TstPalettes)
#include "tst_palettes.moc"
