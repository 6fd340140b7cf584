#include "core/Proceduresregini.h"

#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

enum BackEnds { Ini = 1, Reg = 2, Both = 3 };

void Use(int backEnds) {
    TOINI = backEnds & Ini;
    TOREG = backEnds & Reg;
}

// Makes every file write beyond `bytes` fail as on a full disk, for as long as
// it lives.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)
    bool Ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

class TstProceduresregini : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namesAndPaths_data();
    void namesAndPaths();
    void firstRunGivesDefaults_data();
    void firstRunGivesDefaults();
    void roundTripAfterRestart_data();
    void roundTripAfterRestart();
    void readComesFromOneBackEnd_data();
    void readComesFromOneBackEnd();
    void booleanReadsInteger_data();
    void booleanReadsInteger();
    void integerReads_data();
    void integerReads();
    void integerOverExistingString();
    void storeFileIsTypedText();
    void storeKeepsAwkwardTexts_data();
    void storeKeepsAwkwardTexts();
    void damagedStoreGivesDefaults_data();
    void damagedStoreGivesDefaults();
    void iniEditedInPlace();
    void readingOnlyRewritesNothing();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();
    void unwritableLocationIsSilent();
    void staleTemporariesGo();

private:
    QString IniPath() const { return m_dir.filePath(QStringLiteral("bin/QVX.ini")); }
    QString StorePath() const { return m_dir.filePath(QStringLiteral("config/Corvalent/QVX.store")); }

    QTemporaryDir m_dir;
};

void TstProceduresregini::init() {
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    qvx::SetPrefProgramFile(m_dir.filePath(QStringLiteral("bin/QVX")));
    CurrentSection = QStringLiteral("Save");
    TOINI = true;
    TOREG = false;
    ProrityToINI = true;
    REGCompanyName = QStringLiteral("Corvalent");
}

void TstProceduresregini::cleanup() {
    ClosePref();
    qvx::SetPrefProgramFile(QString());
}

void TstProceduresregini::namesAndPaths_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("store"); // under the config directory
    // clang-format off
    QTest::newRow("name-plain-linux-file")  << "/opt/qvx/QVX"          << "Corvalent" << "QVX"
        << "Software\\Corvalent\\QVX" << "/opt/qvx/QVX.ini"        << "Corvalent/QVX.store";
    QTest::newRow("name-cut-at-first-dot")  << "/opt/qvx/QVX.exe"      << "Corvalent" << "QVX"
        << "Software\\Corvalent\\QVX" << "/opt/qvx/QVX.ini"        << "Corvalent/QVX.store";
    QTest::newRow("name-several-dots")      << "/opt/qvx/qvx.test.bin" << "Corvalent" << "qvx"
        << "Software\\Corvalent\\qvx" << "/opt/qvx/qvx.test.ini"   << "Corvalent/qvx.store";
    QTest::newRow("name-dot-in-directory")  << "/opt/q.v/QVX"          << "Corvalent" << "QVX"
        << "Software\\Corvalent\\QVX" << "/opt/q.v/QVX.ini"        << "Corvalent/QVX.store";
    QTest::newRow("name-no-company")        << "/opt/qvx/QVX"          << ""          << "QVX"
        << "Software\\QVX"            << "/opt/qvx/QVX.ini"        << "QVX.store";
    // clang-format on
}

void TstProceduresregini::namesAndPaths() {
    QFETCH(QString, program);
    QFETCH(QString, company);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, ini);
    QFETCH(QString, store);
    qvx::SetPrefProgramFile(program);
    REGCompanyName = company;
    QCOMPARE(PrefProgramName(), name);
    QCOMPARE(PrefRegistryKey(), key);
    QCOMPARE(PrefIniFilePath(), ini);
    QCOMPARE(PrefStoreFilePath(), m_dir.filePath(QStringLiteral("config/")) + store);
}

void TstProceduresregini::firstRunGivesDefaults_data() {
    QTest::addColumn<int>("backEnds");
    QTest::newRow("first-run-ini") << int(Ini);
    QTest::newRow("first-run-store") << int(Reg);
    QTest::newRow("first-run-both") << int(Both);
    QTest::newRow("first-run-none") << 0;
}

void TstProceduresregini::firstRunGivesDefaults() {
    QFETCH(int, backEnds);
    Use(backEnds);
    OpenPref();
    CurrentSection = QStringLiteral("Ping");
    QCOMPARE(GetReadPref(QStringLiteral("PingS"), "56"), QStringLiteral("56"));
    QCOMPARE(GetReadPref(QStringLiteral("PingCB_NB"), 0), 0);
    QCOMPARE(GetReadPref(QStringLiteral("AlwaysClearPing"), true), true);
    QCOMPARE(GetReadPref(QStringLiteral("DoNotFragPing"), false), false);
    QCOMPARE(GetReadPref(QStringLiteral("Windows Position"), QStringLiteral("MainWindows_T"), -666), -666);
    QVERIFY(ClosePref());
    // Like a registry key, the store's key is created on opening; the ini file
    // only comes with a first value.
    QCOMPARE(QFileInfo::exists(StorePath()), bool(backEnds & Reg));
    QVERIFY(!QFileInfo::exists(IniPath()));
    if (backEnds & Reg)
        QVERIFY(ReadAll(StorePath()).contains("[Software\\Corvalent\\QVX]"));
}

void TstProceduresregini::roundTripAfterRestart_data() {
    QTest::addColumn<int>("backEnds");
    QTest::newRow("restart-ini") << int(Ini);
    QTest::newRow("restart-store") << int(Reg);
    QTest::newRow("restart-both") << int(Both);
}

void TstProceduresregini::roundTripAfterRestart() {
    QFETCH(int, backEnds);
    Use(backEnds);
    OpenPref();
    CurrentSection = QStringLiteral("Ping");
    WritePref(QStringLiteral("PingS"), QStringLiteral("1024"));
    WritePref(QStringLiteral("PingCB_NB"), 2);
    WritePref(QStringLiteral("AlwaysClearPing"), false);
    WritePref(QStringLiteral("Windows Position"), QStringLiteral("MainWindows_L"), -40);
    WritePref(QStringLiteral("Components"), QStringLiteral("Show 3"), true);
    QVERIFY(ClosePref());

    // Each back end on its own must hold everything that was written to both.
    for (int only : {int(Ini), int(Reg)}) {
        if (!(backEnds & only))
            continue;
        Use(only);
        OpenPref();
        CurrentSection = QStringLiteral("Ping");
        QCOMPARE(GetReadPref(QStringLiteral("PingS"), "56"), QStringLiteral("1024"));
        QCOMPARE(GetReadPref(QStringLiteral("Ping"), QStringLiteral("PingCB_NB"), 0), 2);
        QCOMPARE(GetReadPref(QStringLiteral("AlwaysClearPing"), true), false);
        QCOMPARE(GetReadPref(QStringLiteral("Windows Position"), QStringLiteral("MainWindows_L"), -666), -40);
        QCOMPARE(GetReadPref(QStringLiteral("Components"), QStringLiteral("Show 3"), false), true);
        // The key names a blank: without it the value is another one.
        QCOMPARE(GetReadPref(QStringLiteral("Components"), QStringLiteral("Show3"), false), false);
        // Section and value names ignore case.
        QCOMPARE(GetReadPref(QStringLiteral("PING"), QStringLiteral("pings"), "56"), QStringLiteral("1024"));
        QVERIFY(ClosePref());
    }
}

void TstProceduresregini::readComesFromOneBackEnd_data() {
    QTest::addColumn<bool>("priorityToIni");
    QTest::addColumn<int>("writtenTo");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("both-ini-first-only-ini")    << true  << int(Ini) << "from-ini";
    QTest::newRow("both-ini-first-only-store")  << true  << int(Reg) << "default";
    QTest::newRow("both-store-first-only-ini")  << false << int(Ini) << "default";
    QTest::newRow("both-store-first-only-store")<< false << int(Reg) << "from-store";
    // clang-format on
}

// No fall-back from one back end to the other.
void TstProceduresregini::readComesFromOneBackEnd() {
    QFETCH(bool, priorityToIni);
    QFETCH(int, writtenTo);
    QFETCH(QString, expected);
    Use(writtenTo);
    OpenPref();
    WritePref(QStringLiteral("Value"), writtenTo == Ini ? "from-ini" : "from-store");
    QVERIFY(ClosePref());
    Use(Both);
    ProrityToINI = priorityToIni;
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Value"), "default"), expected);
}

void TstProceduresregini::booleanReadsInteger_data() {
    QTest::addColumn<int>("backEnd");
    QTest::addColumn<QString>("line"); // a store value line, or an ini key line
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    // clang-format off
    QTest::newRow("ini-zero-false")         << int(Ini) << "B=0"   << true  << false;
    QTest::newRow("ini-one-true")           << int(Ini) << "B=1"   << false << true;
    QTest::newRow("ini-other-number-true")  << int(Ini) << "B=7"   << false << true;
    QTest::newRow("ini-negative-true")      << int(Ini) << "B=-1"  << false << true;
    QTest::newRow("ini-text-default")       << int(Ini) << "B=yes" << false << false;
    QTest::newRow("ini-empty-default")      << int(Ini) << "B="    << true  << true;
    QTest::newRow("store-string-zero")      << int(Reg) << "\"B\"=string:\"0\""   << true  << false;
    QTest::newRow("store-string-other")     << int(Reg) << "\"B\"=string:\"12\""  << false << true;
    QTest::newRow("store-number-zero")      << int(Reg) << "\"B\"=number:0"       << true  << false;
    QTest::newRow("store-number-other")     << int(Reg) << "\"B\"=number:-5"      << false << true;
    QTest::newRow("store-text-default")     << int(Reg) << "\"B\"=string:\"true\"" << true << true;
    // clang-format on
}

void TstProceduresregini::booleanReadsInteger() {
    QFETCH(int, backEnd);
    QFETCH(QString, line);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    if (backEnd == Ini)
        WriteAll(IniPath(), "[Save]\n" + line.toUtf8() + '\n');
    else
        WriteAll(StorePath(), "[Software\\Corvalent\\QVX\\Save]\n" + line.toUtf8() + '\n');
    Use(backEnd);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("B"), def), expected);
}

void TstProceduresregini::integerReads_data() {
    QTest::addColumn<QString>("storeLine");
    QTest::addColumn<int>("expected");   // default 99
    QTest::addColumn<QString>("asText"); // default "none"
    // clang-format off
    QTest::newRow("int-number")          << "\"N\"=number:42"            << 42   << "42";
    QTest::newRow("int-number-negative") << "\"N\"=number:-666"          << -666 << "-666";
    QTest::newRow("int-unsigned-form")   << "\"N\"=number:4294967295"    << -1   << "-1";
    QTest::newRow("int-string-number")   << "\"N\"=string:\"17\""        << 17   << "17";
    QTest::newRow("int-string-blanks")   << "\"N\"=string:\" 17 \""      << 17   << " 17 ";
    QTest::newRow("int-string-text")     << "\"N\"=string:\"4x\""        << 99   << "4x";
    QTest::newRow("int-string-too-big")  << "\"N\"=string:\"4294967296\"" << 99  << "4294967296";
    QTest::newRow("int-missing")         << "\"M\"=number:1"             << 99   << "none";
    // clang-format on
}

void TstProceduresregini::integerReads() {
    QFETCH(QString, storeLine);
    QFETCH(int, expected);
    QFETCH(QString, asText);
    WriteAll(StorePath(), "[Software\\Corvalent\\QVX\\Save]\n" + storeLine.toUtf8() + '\n');
    Use(Reg);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("N"), 99), expected);
    QCOMPARE(GetReadPref(QStringLiteral("N"), "none"), asText);
}

// An integer written over a string value of the same name stays a string.
void TstProceduresregini::integerOverExistingString() {
    Use(Reg);
    OpenPref();
    WritePref(QStringLiteral("Opt"), QStringLiteral("Was"), QStringLiteral("text"));
    WritePref(QStringLiteral("Opt"), QStringLiteral("Flag"), true); // booleans are strings "1"/"0"
    WritePref(QStringLiteral("Opt"), QStringLiteral("Was"), 15);
    WritePref(QStringLiteral("Opt"), QStringLiteral("Flag"), 0);
    WritePref(QStringLiteral("Opt"), QStringLiteral("New"), 15);
    WritePref(QStringLiteral("Opt"), QStringLiteral("New"), 16); // a number stays a number
    QVERIFY(ClosePref());
    const QByteArray file = ReadAll(StorePath());
    QVERIFY2(file.contains("\"Was\"=string:\"15\"\n"), file.constData());
    QVERIFY2(file.contains("\"Flag\"=string:\"0\"\n"), file.constData());
    QVERIFY2(file.contains("\"New\"=number:16\n"), file.constData());
}

void TstProceduresregini::storeFileIsTypedText() {
    Use(Reg);
    OpenPref();
    CurrentSection = QStringLiteral("Ping");
    WritePref(QStringLiteral("PingS"), "56");
    WritePref(QStringLiteral("PingCB_NB"), 2);
    WritePref(QStringLiteral("AlwaysClearPing"), true);
    WritePref(QStringLiteral("Windows Position"), QStringLiteral("MainWindows_T"), -12);
    QVERIFY(ClosePref());
    const QString text = QString::fromUtf8(ReadAll(StorePath()));
    const QString expected = QStringLiteral("\n\n[Software\\Corvalent\\QVX]\n"
                                            "\n[Software\\Corvalent\\QVX\\Ping]\n"
                                            "\"PingS\"=string:\"56\"\n"
                                            "\"PingCB_NB\"=number:2\n"
                                            "\"AlwaysClearPing\"=string:\"1\"\n"
                                            "\n[Software\\Corvalent\\QVX\\Windows Position]\n"
                                            "\"MainWindows_T\"=number:-12\n");
    QVERIFY2(text.startsWith(QLatin1Char(';')), qPrintable(text));
    QCOMPARE(text.mid(text.indexOf(QLatin1Char('\n'))), expected);
}

void TstProceduresregini::storeKeepsAwkwardTexts_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // clang-format off
    QTest::newRow("awkward-quotes-backslash") << "Whois" << "WhoisCB1_N0" << "say \"hi\" \\ C:\\path\\";
    QTest::newRow("awkward-line-breaks")      << "Save"  << "Multi"       << "one\ntwo\r\nthree\tfour";
    QTest::newRow("awkward-control-chars")    << "Save"  << "Ctl"         << QString(QChar(1)) + "\x1f" + QChar(0x7f);
    QTest::newRow("awkward-nul-kept")         << "Save"  << "Nul"         << QString(QChar(0)) + "after";
    QTest::newRow("awkward-latin1")           << "Save"  << "Accents"     << QString::fromLatin1("r\xe9seau \xe0 \xb5s");
    QTest::newRow("awkward-name-with-equals") << "Save"  << "a=b \"c\""   << "v";
    QTest::newRow("awkward-section-percent")  << "100% [x]" << "k"        << "v";
    QTest::newRow("awkward-section-newline")  << "two\nlines" << "k"      << "v";
    QTest::newRow("awkward-empty-value")      << "Save"  << "Empty"       << "";
    QTest::newRow("awkward-blank-edges")      << "Save"  << " pad "       << "  both  ";
    // clang-format on
}

void TstProceduresregini::storeKeepsAwkwardTexts() {
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, value);
    Use(Reg);
    OpenPref();
    WritePref(section, name, value);
    WritePref(section, QStringLiteral("After"), 7); // the next line must survive too
    QVERIFY(ClosePref());
    OpenPref();
    QCOMPARE(GetReadPref(section, name, "missing"), value);
    QCOMPARE(GetReadPref(section, QStringLiteral("After"), 0), 7);
    // One item a line: nothing the texts hold breaks the file's lines.
    // (comment, blank, root key, blank, section, two values)
    QCOMPARE(ReadAll(StorePath()).count('\n'), 7);
}

void TstProceduresregini::damagedStoreGivesDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("good"); // what "Good" reads, "default" when unreadable
    // clang-format off
    QTest::newRow("damaged-binary-garbage")
        << QByteArray("\x00\xff\x13\x37[\xfe\x01\"", 8) << "default";
    QTest::newRow("damaged-truncated-mid-line")
        << QByteArray("[Software\\Corvalent\\QVX\\Save]\n\"Good\"=string:\"half") << "default";
    QTest::newRow("damaged-other-lines-kept")
        << QByteArray("[Software\\Corvalent\\QVX\\Save]\n\"Bad\"=string:\"\\q\"\n\"Good\"=string:\"ok\"\n"
                      "\"Worse\"=number:12abc\n\"Huge\"=number:99999999999\n\"Kind\"=float:1.5\n") << "ok";
    QTest::newRow("damaged-key-line-drops-its-values")
        << QByteArray("[Software\\Corvalent\\QVX\\Save]\n\"Good\"=string:\"first\"\n[Software\\Broken\n"
                      "\"Good\"=string:\"second\"\n") << "first";
    QTest::newRow("damaged-value-before-any-key")
        << QByteArray("\"Good\"=string:\"orphan\"\n") << "default";
    QTest::newRow("damaged-bad-percent-escape")
        << QByteArray("[Software\\Corvalent\\QVX\\Sa%zzve]\n\"Good\"=string:\"x\"\n") << "default";
    QTest::newRow("damaged-crlf-line-ends")
        << QByteArray("[Software\\Corvalent\\QVX\\Save]\r\n\"Good\"=string:\"crlf\"\r\n") << "crlf";
    // clang-format on
}

void TstProceduresregini::damagedStoreGivesDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(QString, good);
    WriteAll(StorePath(), content);
    Use(Reg);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Good"), "default"), good);
    QCOMPARE(GetReadPref(QStringLiteral("Bad"), "default"), QStringLiteral("default"));
    QCOMPARE(GetReadPref(QStringLiteral("Worse"), 5), 5);
    QCOMPARE(GetReadPref(QStringLiteral("Huge"), 5), 5);
    QCOMPARE(GetReadPref(QStringLiteral("Kind"), 5), 5);
    // The next save writes a clean file.
    WritePref(QStringLiteral("Good"), "saved");
    QVERIFY(ClosePref());
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Good"), "default"), QStringLiteral("saved"));
}

// The ini file is changed line by line: comments, order and the spelling of
// other lines stay; values are plain text, never escaped.
void TstProceduresregini::iniEditedInPlace() {
    WriteAll(IniPath(), "; kept comment\n"
                        "[Ping]\n"
                        "PingS = 56\n"
                        "PingT=500\n"
                        "\n"
                        "[options]\n"
                        "MaxItems=15\n");
    Use(Ini);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Ping"), QStringLiteral("PingS"), ""), QStringLiteral("56"));
    WritePref(QStringLiteral("ping"), QStringLiteral("PINGT"), 750);
    WritePref(QStringLiteral("Ping"), QStringLiteral("PingNB"), "20");
    WritePref(QStringLiteral("Options"), QStringLiteral("Show 0"), true);
    WritePref(QStringLiteral("Notification"), QStringLiteral("SMTPTo"), "a \"b\" 100%\\x");
    WritePref(QStringLiteral("Notification"), QStringLiteral("Text"), "one\ntwo");
    QVERIFY(ClosePref());
    QCOMPARE(ReadAll(IniPath()), QByteArray("; kept comment\n"
                                            "[Ping]\n"
                                            "PingS = 56\n"
                                            "PINGT=750\n"
                                            "PingNB=20\n"
                                            "\n"
                                            "[options]\n"
                                            "MaxItems=15\n"
                                            "Show 0=1\n"
                                            "\n"
                                            "[Notification]\n"
                                            "SMTPTo=a \"b\" 100%\\x\n"
                                            "Text=one two\n"));
}

void TstProceduresregini::readingOnlyRewritesNothing() {
    const QByteArray store =
        "; edited by hand\n[Software\\Corvalent\\QVX]\n[Software\\Corvalent\\QVX\\Save]\n"
        "\"K\"  =  string:\"v\"\n";
    const QByteArray ini = "[Save]\nK=v ; not a comment here\n";
    WriteAll(StorePath(), store);
    WriteAll(IniPath(), ini);
    Use(Both);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("K"), ""), QStringLiteral("v ; not a comment here"));
    ProrityToINI = false;
    QCOMPARE(GetReadPref(QStringLiteral("K"), ""), QStringLiteral("v"));
    QVERIFY(ClosePref());
    QCOMPARE(ReadAll(StorePath()), store);
    QCOMPARE(ReadAll(IniPath()), ini);
}

void TstProceduresregini::failedWriteKeepsPreviousFile_data() {
    QTest::addColumn<int>("backEnd");
    QTest::newRow("full-disk-ini") << int(Ini);
    QTest::newRow("full-disk-store") << int(Reg);
}

// A save that runs out of space leaves the previous settings whole.
void TstProceduresregini::failedWriteKeepsPreviousFile() {
    QFETCH(int, backEnd);
    const QString path = backEnd == Ini ? IniPath() : StorePath();
    Use(backEnd);
    OpenPref();
    WritePref(QStringLiteral("Ping"), QStringLiteral("PingS"), "1024");
    QVERIFY(ClosePref());
    const QByteArray before = ReadAll(path);
    QVERIFY(!before.isEmpty());

    OpenPref();
    WritePref(QStringLiteral("Ping"), QStringLiteral("PingS"), "2048");
    for (int i = 0; i < 200; ++i)
        WritePref(QStringLiteral("Ping"), QStringLiteral("PingCB_N%1").arg(i), QString(40, QLatin1Char('h')));
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.Ok());
        QVERIFY(!ClosePref());
    }
    QCOMPARE(ReadAll(path), before);
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Ping"), QStringLiteral("PingS"), ""), QStringLiteral("1024"));
}

// A store path taken by a directory or a file: nothing reported, nothing thrown,
// the defaults at the next start.
void TstProceduresregini::unwritableLocationIsSilent() {
    QDir().mkpath(StorePath());                                     // the store file's name is a directory
    WriteAll(m_dir.filePath(QStringLiteral("bin/QVX.ini/x")), "x"); // so is the ini file's
    Use(Both);
    OpenPref();
    WritePref(QStringLiteral("K"), "v");
    QVERIFY(!ClosePref());
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("K"), "default"), QStringLiteral("default"));
    ProrityToINI = false;
    QCOMPARE(GetReadPref(QStringLiteral("K"), "default"), QStringLiteral("default"));
}

// A save killed before its rename leaves its temporary file ("QVX.store."
// and six letters or digits) behind; the next save removes such files of its
// own, but not one that a save running beside it still writes (it holds a
// lock on it), nor anything else in the folder.
void TstProceduresregini::staleTemporariesGo() {
    Use(Reg);
    const QDir dir = QFileInfo(StorePath()).absoluteDir();
    QVERIFY(QDir().mkpath(dir.path()));
    const QStringList stale{"QVX.store.Ab12Cd", "QVX.store.ZZZZZZ"};
    const QStringList others{"QVX.store.keep", "QVX.store.AB12CD7", "Other.store.ABCDEF", "QVX.ini.ABCDEF",
                             "QVX.store.Held01"};
    for (const QString &name : stale + others)
        WriteAll(dir.filePath(name), "partial");
    const int held = ::open(QFile::encodeName(dir.filePath(QStringLiteral("QVX.store.Held01"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    auto release = qScopeGuard([held] { ::close(held); });
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    OpenPref();
    WritePref(QStringLiteral("Ping"), QStringLiteral("PingS"), "1024");
    QVERIFY(ClosePref());
    QStringList expected = others + QStringList{QStringLiteral("QVX.store")};
    expected.sort();
    QCOMPARE(dir.entryList(QDir::Files), expected);
    OpenPref();
    QCOMPARE(GetReadPref(QStringLiteral("Ping"), QStringLiteral("PingS"), ""), QStringLiteral("1024"));
}

QTEST_GUILESS_MAIN(TstProceduresregini)
#include "tst_proceduresregini.moc"
