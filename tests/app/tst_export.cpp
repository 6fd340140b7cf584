#include "app/ExportController.h"
#include "app/ExportDialog.h"
#include "app/TForm1.h"
#include "app/ToolController.h"
#include "core/ResultExport.h"
#include "ui/ToolTab.h"
#include "ui/widgets/TListView.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Rows of distinct texts, as many cells as the list has columns.
QList<QStringList> FillList(TListView *list, int rows) {
    QList<QStringList> texts;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < list->columnCount(); ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        list->AddRow(row);
        texts << row;
    }
    return texts;
}

QStringList Captions(const QTreeWidget *list) {
    QStringList captions;
    for (int c = 0; c < list->columnCount(); ++c)
        captions << list->headerItem()->text(c);
    return captions;
}

// Runs the calling thread without root's rights while it lives, so that file
// permissions apply to a test run as root as well.
class TWithoutRoot final {
public:
    TWithoutRoot() : m_wasRoot(geteuid() == 0) {
        if (m_wasRoot && seteuid(65534) != 0)
            qFatal("cannot leave root");
    }
    ~TWithoutRoot() {
        if (m_wasRoot && seteuid(0) != 0)
            qFatal("cannot return to root");
    }
    Q_DISABLE_COPY_MOVE(TWithoutRoot)

private:
    bool m_wasRoot;
};

} // namespace

class TstExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void eachActionWritesItsSource_data();
    void eachActionWritesItsSource();
    void saveMenuAndPopupsOfferTheExports();
    void defaultNameProposedAgainInTheLastFolder();
    void cancelWritesNothing();
    void existingFileIsReplaced();
    void listInTheOrderShown();
    void listInItsJsonForm();
    void unwritableFolderSaysSoAndKeepsTheOldFile();

private:
    // The dialog's stand-in: records what was proposed, answers `m_answer`.
    void Answer(const QString &path);

    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_proposed;
    QStringList m_filters;
    QString m_answer;
};

void TstExport::init() {
    m_form = std::make_unique<TForm1>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_proposed.clear();
    m_answer.clear();
    m_form->Exports->ExportDialog->Choose = [this](QWidget *, const QString &proposed,
                                                   const QStringList &filters) {
        m_proposed << proposed;
        m_filters = filters;
        return m_answer;
    };
}

void TstExport::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TstExport::Answer(const QString &path) {
    m_answer = path;
}

void TstExport::eachActionWritesItsSource_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("fileName");
    // clang-format off
    QTest::newRow("whois")      << "Act_EXP_Whois"    << "Memo1"       << "QVX Whois Result.txt";
    QTest::newRow("finger")     << "Act_EXP_Finger"   << "Memo2"       << "QVX Finger Result.txt";
    QTest::newRow("dns")        << "Act_EXP_DNS"      << "lvDNS"       << "QVX DNS Result.txt";
    QTest::newRow("dns-dump")   << "Act_EXP_DNS_DUMP" << "DumpDNS"     << "QVX DNS DUMP Result.txt";
    QTest::newRow("ip-monitor") << "Act_EXP_IPMon"    << "lvPingTrack" << "QVX IP Monitor Result.txt";
    QTest::newRow("ping")       << "Act_EXP_Ping"     << "lvPing"      << "QVX Ping Result.txt";
    QTest::newRow("trace")      << "Act_EXP_Tracert"  << "lvTrace"     << "QVX Trace Route Result.txt";
    QTest::newRow("port-scan")  << "Act_EXP_PortScan" << "lvPortScan"  << "QVX Port Scan Result.txt";
    QTest::newRow("ip-scan")    << "Act_EXP_IPScan"   << "IPresult"    << "QVX IP Scan Result.txt";
    // clang-format on
}

// Every export action proposes its own name and writes its own result view:
// a list as its table, a memo as its lines; no other view is read.
void TstExport::eachActionWritesItsSource() {
    QFETCH(QString, action);
    QFETCH(QString, source);
    QFETCH(QString, fileName);
    // Every view holds something, so that a wrong source shows.
    for (QPlainTextEdit *memo : m_form->findChildren<QPlainTextEdit *>())
        memo->setPlainText(memo->objectName() + QStringLiteral(" first\n") + memo->objectName() +
                           QStringLiteral(" second\n"));
    for (TListView *list : m_form->findChildren<TListView *>())
        FillList(list, 1);

    QWidget *view = m_form->findChild<QWidget *>(source);
    QVERIFY2(view, qPrintable(source));
    QByteArray expected;
    if (auto *list = qobject_cast<TListView *>(view)) {
        list->clear();
        expected = qvx::ExportFileBytes(qvx::FormatListLines(Captions(list), FillList(list, 3)));
    } else {
        QVERIFY(qobject_cast<QPlainTextEdit *>(view));
        expected = (source + QStringLiteral(" first\r\n") + source + QStringLiteral(" second\r\n")).toUtf8();
    }

    const QString target = m_dir->filePath(QStringLiteral("chosen.txt"));
    Answer(target);
    m_form->Action(action)->trigger();
    QCOMPARE(m_proposed.size(), 1);
    QCOMPARE(QFileInfo(m_proposed.first()).fileName(), fileName);
    QCOMPARE(ReadAll(target), expected);
}

void TstExport::saveMenuAndPopupsOfferTheExports() {
    // "File" > "Save..." holds the nine, and each tab's pop-up its own.
    const QStringList all = {"Act_EXP_Whois",    "Act_EXP_Finger",   "Act_EXP_DNS",
                             "Act_EXP_DNS_DUMP", "Act_EXP_IPMon",    "Act_EXP_Ping",
                             "Act_EXP_Tracert",  "Act_EXP_PortScan", "Act_EXP_IPScan"};
    QStringList inSave;
    for (QAction *entry : m_form->Save1->actions())
        inSave << entry->objectName();
    QCOMPARE(inSave, all);
    for (const TToolRow &row : ToolTable())
        for (const TExportRow &exportRow : row.exports)
            if (exportRow.action)
                QVERIFY2(m_form->Tab(row.tool)->Popup()->actions().contains(
                             m_form->Action(QLatin1String(exportRow.action))),
                         exportRow.action);
}

void TstExport::defaultNameProposedAgainInTheLastFolder() {
    const QString other = m_dir->filePath(QStringLiteral("my ping.txt"));
    Answer(other);
    m_form->Action(QStringLiteral("Act_EXP_Ping"))->trigger();
    QVERIFY(QFile::exists(other));
    m_form->Action(QStringLiteral("Act_EXP_Ping"))->trigger();
    m_form->Action(QStringLiteral("Act_EXP_Whois"))->trigger();
    QCOMPARE(m_proposed.size(), 3);
    QCOMPARE(m_proposed[1], m_dir->filePath(QStringLiteral("QVX Ping Result.txt")));
    QCOMPARE(m_proposed[2], m_dir->filePath(QStringLiteral("QVX Whois Result.txt")));
}

void TstExport::cancelWritesNothing() {
    const QString old = m_dir->filePath(QStringLiteral("QVX Ping Result.txt"));
    WriteAll(old, "old");
    FillList(m_form->findChild<TListView *>(QStringLiteral("lvPing")), 2);
    Answer(QString());
    m_form->Action(QStringLiteral("Act_EXP_Ping"))->trigger();
    QCOMPARE(m_proposed.size(), 1);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("QVX Ping Result.txt")});
    QCOMPARE(ReadAll(old), QByteArray("old"));
}

void TstExport::existingFileIsReplaced() {
    const QString target = m_dir->filePath(QStringLiteral("whois.txt"));
    WriteAll(target, "a much longer old content that must not survive\r\n");
    m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("new"));
    Answer(target);
    m_form->Action(QStringLiteral("Act_EXP_Whois"))->trigger();
    QCOMPARE(ReadAll(target), QByteArray("new\r\n"));
}

void TstExport::listInTheOrderShown() {
    auto *list = m_form->findChild<TListView *>(QStringLiteral("lvPing"));
    for (const char *nb : {"3", "1", "2"})
        list->AddRow({QLatin1String(nb), QStringLiteral("127.0.0.1"), QStringLiteral("56"),
                      QStringLiteral("0 ms"), QStringLiteral("64")});
    // The user sorts by the first column and drags "TTL" in front.
    Q_EMIT list->header()->sectionClicked(0);
    list->header()->moveSection(4, 0);
    const QString target = m_dir->filePath(QStringLiteral("ping.txt"));
    Answer(target);
    m_form->Action(QStringLiteral("Act_EXP_Ping"))->trigger();
    QCOMPARE(ReadAll(target), QByteArray("TTL  NB  IP Address  Bytes  Time  \r\n"
                                         "---  --  ----------  -----  ----  \r\n"
                                         "64   1   127.0.0.1   56     0 ms\r\n"
                                         "64   2   127.0.0.1   56     0 ms\r\n"
                                         "64   3   127.0.0.1   56     0 ms\r\n"));
}

// The JSON form, offered for lists only: one object per row, in the order shown.
void TstExport::listInItsJsonForm() {
    auto *list = m_form->findChild<TListView *>(QStringLiteral("lvPortScan"));
    list->AddRow({QStringLiteral("80"), QStringLiteral("http"), QString()});
    list->AddRow({QStringLiteral("22"), QStringLiteral("ssh"), QStringLiteral("SSH-2.0-Test")});
    Q_EMIT list->header()->sectionClicked(0);
    const QString target = m_dir->filePath(QStringLiteral("scan.JSON"));
    Answer(target);
    m_form->Action(QStringLiteral("Act_EXP_PortScan"))->trigger();
    QVERIFY(m_filters.contains(TExportDialog::JsonFilter));
    QCOMPARE(m_filters.first(), TExportDialog::TextFilter);
    QCOMPARE(
        ReadAll(target),
        QByteArray(
            R"({"data_received":"SSH-2.0-Test","port_opened":"22","service_name_default":"ssh","type":"row"})"
            "\n"
            R"({"data_received":"","port_opened":"80","service_name_default":"http","type":"row"})"
            "\n"));
    // A memo has no JSON form: a name ending in ".json" still gets its lines.
    m_form->findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->setPlainText(QStringLiteral("plain"));
    Answer(m_dir->filePath(QStringLiteral("finger.json")));
    m_form->Action(QStringLiteral("Act_EXP_Finger"))->trigger();
    QVERIFY(!m_filters.contains(TExportDialog::JsonFilter));
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("finger.json"))), QByteArray("plain\r\n"));
}

// A write that fails keeps the old file whole and says so in the tab's status
// panel, naming the file and the reason.
void TstExport::unwritableFolderSaysSoAndKeepsTheOldFile() {
    QDir(m_dir->path()).mkdir(QStringLiteral("locked"));
    const QString folder = m_dir->filePath(QStringLiteral("locked"));
    const QString target = folder + QStringLiteral("/QVX Ping Result.txt");
    WriteAll(target, "old result\r\n");
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(folder,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther));
    FillList(m_form->findChild<TListView *>(QStringLiteral("lvPing")), 2);
    Answer(target);
    {
        const TWithoutRoot withoutRoot;
        m_form->Action(QStringLiteral("Act_EXP_Ping"))->trigger();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(ReadAll(target), QByteArray("old result\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("QVX Ping Result.txt")});
    const TToolControls controls = m_form->Tab(TTool::Ping)->Controls();
    const QString message = controls.statusBar->PanelText(controls.statusPanel);
    QVERIFY2(message.startsWith(QStringLiteral("Error : cannot save to ") + target), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Permission denied")), qPrintable(message));
}

QTEST_MAIN(TstExport)
#include "tst_export.moc"
