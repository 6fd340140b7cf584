#include "DnsInvariants.h"
#include "dns/DnsCodec.h"

#include <QtTest>

#include <memory>

// Replays the hostile response corpus (corpus/*.bin: valid-, edge-, bad- and
// ignored- files, and the fuzzer's finds) through the decoder. Each datagram
// and every shorter prefix of it is copied into a buffer of exactly its size,
// so that under AddressSanitizer a read one byte too far stops the test.
class TstDnsCorpus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

static bool DecodeExact(const QByteArray &bytes, dns::TDnsResponse &out) {
    const auto size = size_t(bytes.size());
    std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    memcpy(exact.get(), bytes.constData(), size);
    return dns::DecodeResponse(QByteArrayView(exact.get(), qsizetype(size)), out);
}

void TstDnsCorpus::replay_data() {
    QTest::addColumn<QString>("path");
    const QString dir =
        qEnvironmentVariable("QVX_TEST_DATA", QStringLiteral(".")) + QStringLiteral("/corpus");
    const QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 20, qPrintable(QStringLiteral("corpus not found in ") + dir));
    for (const QFileInfo &file : files)
        QTest::newRow(qPrintable(file.completeBaseName())) << file.absoluteFilePath();
}

void TstDnsCorpus::replay() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray datagram = file.readAll();
    const QString base = QFileInfo(path).completeBaseName();

    dns::TDnsResponse response;
    const bool decoded = DecodeExact(datagram, response);
    if (base.startsWith(QLatin1String("ignored-")))
        QVERIFY2(!decoded, "a datagram to be ignored was decoded");
    if (base.startsWith(QLatin1String("valid-"))) {
        QVERIFY2(decoded, "a valid response was ignored");
        QVERIFY2(response.Complete, "a valid response decoded only in part");
    }
    if (decoded)
        QVERIFY2(CheckResponseInvariants(response).isEmpty(), qPrintable(CheckResponseInvariants(response)));

    for (qsizetype n = 0; n < datagram.size(); ++n) {
        dns::TDnsResponse part;
        if (DecodeExact(datagram.first(n), part)) {
            const QString broken = CheckResponseInvariants(part);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("prefix %1: %2").arg(n).arg(broken)));
        }
    }
}

QTEST_APPLESS_MAIN(TstDnsCorpus)
#include "tst_dnscorpus.moc"
