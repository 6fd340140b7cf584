#include "cli/ReleaseNotes.h"
#include "core/BuildInfo.h"

#include <QFile>
#include <QtTest>

// The version history read as releases, and the change log and the AppStream
// releases written from them.

namespace {

QByteArray Rtf(const char *body) {
    return QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Sans;}}\\pard\\plain ") + body + '}';
}

// "version@date[section:item|item][section:...]" for each release, ";" between.
QString Summary(const QList<cli::TRelease> &releases) {
    QStringList out;
    for (const cli::TRelease &release : releases) {
        QString text = release.version + QLatin1Char('@') + release.date.toString(Qt::ISODate);
        for (const cli::TReleaseSection &section : release.sections)
            text += QLatin1Char('[') + section.title + QLatin1Char(':') +
                    section.items.join(QLatin1Char('|')) + QLatin1Char(']');
        out.append(text);
    }
    return out.join(QLatin1Char(';'));
}

const cli::TRelease Sample{
    QStringLiteral("1.2"),
    QDate(2026, 3, 1),
    {{QStringLiteral("Changes"),
      {QStringLiteral("Short & sweet <item>"),
       QStringLiteral("A longer item that goes on and on past the width of one line of "
                      "the change log, so that it wraps")}}}};

} // namespace

class TstReleaseNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("releases");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("one-release-title-and-thanks-aside")
            << Rtf("{\\b Quorvix \\emdash  Version History}\\par\\par{\\b Version 0.1} (2026-12-13)\\par"
                   "{\\ul First release}\\par\\tab\\bullet  Ten tools.\\par\\tab\\bullet  {\\f0 Fast}, too.\\par"
                   "{\\ul Known limits}\\par\\tab\\bullet  Some.\\par\\par{\\fs20 Thanks to all.}\\par")
            << "0.1@2026-12-13[First release:Ten tools.|Fast, too.][Known limits:Some.]" << "";
        QTest::newRow("two-releases-in-their-order")
            << Rtf("Version 0.2 (2027-01-02)\\par{\\ul New}\\par\\bullet b\\par"
                   " Version 0.1 (2026-12-13)\\par{\\ul First}\\par\\bullet a\\par")
            << "0.2@2027-01-02[New:b];0.1@2026-12-13[First:a]" << "";
        QTest::newRow("bullets-before-any-version-aside")
            << Rtf("\\bullet not a change\\par Version 1 (2026-01-31)\\par{\\ul S}\\par\\bullet x\\par")
            << "1@2026-01-31[S:x]" << "";
        // Must fail: what the change log and the metadata cannot be written from.
        QTest::newRow("no-date")          << Rtf("Version 0.1\\par{\\ul S}\\par\\bullet x\\par")
            << "" << "version 0.1 has no date";
        QTest::newRow("impossible-date")  << Rtf("Version 0.1 (2026-02-30)\\par{\\ul S}\\par\\bullet x\\par")
            << "" << "version 0.1 has no date";
        QTest::newRow("no-version")       << Rtf("{\\ul S}\\par\\bullet x\\par")
            << "" << "no version heading";
        QTest::newRow("item-without-section") << Rtf("Version 0.1 (2026-12-13)\\par\\bullet x\\par")
            << "" << "version 0.1: an item before any section";
        QTest::newRow("no-change")        << Rtf("Version 0.1 (2026-12-13)\\par{\\ul S}\\par")
            << "" << "version 0.1 lists no change";
        // clang-format on
    }

    void read() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, error);
        QString why = QStringLiteral("unset");
        const QList<cli::TRelease> releases = cli::ReadReleases(rtf, &why);
        QTEST(Summary(releases), "releases");
        QVERIFY2(error.isEmpty() ? why.isEmpty() : why.startsWith(error), qPrintable(why));
    }

    // The history the program ships lists this version first.
    void shippedHistory() {
        QFile file(QStringLiteral(QVX_HISTORY));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString why;
        const QList<cli::TRelease> releases = cli::ReadReleases(file.readAll(), &why);
        QVERIFY2(!releases.isEmpty(), qPrintable(why));
        QCOMPARE(releases.first().version, QStringLiteral(QVX_VERSION));
    }

    void debianChangelog() {
        const cli::TRelease older{
            QStringLiteral("1.1"), QDate(2026, 1, 5), {{QStringLiteral("Fixes"), {"One"}}}};
        QCOMPARE(
            cli::DebianChangelog({Sample, older}, QStringLiteral("quorvix"), QStringLiteral("M <m@x.test>")),
            QStringLiteral("quorvix (1.2) unstable; urgency=medium\n"
                           "\n"
                           "  * Changes:\n"
                           "    - Short & sweet <item>\n"
                           "    - A longer item that goes on and on past the width of one line of the\n"
                           "      change log, so that it wraps\n"
                           "\n"
                           " -- M <m@x.test>  Sun, 01 Mar 2026 00:00:00 +0000\n"
                           "\n"
                           "quorvix (1.1) unstable; urgency=medium\n"
                           "\n"
                           "  * Fixes:\n"
                           "    - One\n"
                           "\n"
                           " -- M <m@x.test>  Mon, 05 Jan 2026 00:00:00 +0000\n"));
    }

    void appStreamReleases() {
        QCOMPARE(
            cli::AppStreamReleases({Sample}),
            QStringLiteral("<releases>\n"
                           "    <release version=\"1.2\" date=\"2026-03-01\">\n"
                           "      <description>\n"
                           "        <p>Changes</p>\n"
                           "        <ul>\n"
                           "          <li>Short &amp; sweet &lt;item&gt;</li>\n"
                           "          <li>A longer item that goes on and on past the width of one line of "
                           "the change log, so that it wraps</li>\n"
                           "        </ul>\n"
                           "      </description>\n"
                           "    </release>\n"
                           "  </releases>"));
    }
};

QTEST_APPLESS_MAIN(TstReleaseNotes)
#include "tst_releasenotes.moc"
