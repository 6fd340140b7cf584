#include "core/Proceduresregini.h"
#include "core/SysHelpers.h"
#include "ui/ProceduresreginiUi.h"
#include "ui/SysHelpersUi.h"

#include <QtTest>
#include <QtWidgets>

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

QStringList Items(const QComboBox &combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Two radio buttons of one group, counting the clicks each receives.
struct RadioPair {
    QWidget parent;
    QRadioButton *a = new QRadioButton(QStringLiteral("A"), &parent);
    QRadioButton *b = new QRadioButton(QStringLiteral("B"), &parent);
    int clicksA = 0;
    int clicksB = 0;
    RadioPair() {
        QObject::connect(a, &QRadioButton::clicked, [this] { ++clicksA; });
        QObject::connect(b, &QRadioButton::clicked, [this] { ++clicksB; });
    }
};

} // namespace

class TstProceduresreginiUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void editBox();
    void checkBoxRunsHandlerOnlyOnChange_data();
    void checkBoxRunsHandlerOnlyOnChange();
    void checkBoxBoundToAction();
    void radioButtons_data();
    void radioButtons();
    void comboStoredForm();
    void comboRestore_data();
    void comboRestore();
    void comboRestoredTwiceAppendsTwice();
    void windowPosition_data();
    void windowPosition();
    void windowSurvivesRestart_data();
    void windowSurvivesRestart();
    void incrementControls();

private:
    QString StorePath() const { return m_dir.filePath(QStringLiteral("config/Corvalent/QVX.store")); }
    // Stores `lines` in the section "Save" of the per-user store and opens it.
    void OpenWith(const QByteArray &lines);

    QTemporaryDir m_dir;
};

void TstProceduresreginiUi::init() {
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    qvx::SetPrefProgramFile(m_dir.filePath(QStringLiteral("bin/QVX")));
    // The switches the settings code uses.
    CurrentSection = QStringLiteral("Save");
    TOINI = false;
    TOREG = true;
    ProrityToINI = true;
    REGCompanyName = QStringLiteral("Corvalent");
}

void TstProceduresreginiUi::cleanup() {
    ClosePref();
    qvx::SetPrefProgramFile(QString());
}

void TstProceduresreginiUi::OpenWith(const QByteArray &lines) {
    WriteAll(StorePath(), "[Software\\Corvalent\\QVX\\Save]\n" + lines);
    OpenPref();
}

void TstProceduresreginiUi::editBox() {
    QLineEdit designed(QStringLiteral("56"));
    OpenPref();
    RestoreObject(QStringLiteral("PingS"), &designed); // first run: the designed text stays
    QCOMPARE(designed.text(), QStringLiteral("56"));
    designed.setText(QStringLiteral("1024"));
    SaveObject(QStringLiteral("Ping"), QStringLiteral("PingS"), &designed);
    QVERIFY(ClosePref());
    QLineEdit restored(QStringLiteral("56"));
    OpenPref();
    RestoreObject(QStringLiteral("Ping"), QStringLiteral("PingS"), &restored);
    QCOMPARE(restored.text(), QStringLiteral("1024"));
}

void TstProceduresreginiUi::checkBoxRunsHandlerOnlyOnChange_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("designed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("clicks");
    // clang-format off
    QTest::newRow("check-false-to-true")        << QByteArray("\"Opt\"=string:\"1\"\n") << false << true  << true  << 1;
    QTest::newRow("check-true-to-false")        << QByteArray("\"Opt\"=string:\"0\"\n") << true  << true  << false << 1;
    QTest::newRow("check-same-state-nothing")   << QByteArray("\"Opt\"=string:\"1\"\n") << true  << true  << true  << 0;
    QTest::newRow("check-missing-keeps-design") << QByteArray()                         << true  << true  << true  << 0;
    QTest::newRow("check-other-number-true")    << QByteArray("\"Opt\"=number:2\n")     << false << true  << true  << 1;
    // A disabled option still takes its stored state and applies it.
    QTest::newRow("check-disabled-changes")     << QByteArray("\"Opt\"=string:\"1\"\n") << false << false << true  << 1;
    // clang-format on
}

void TstProceduresreginiUi::checkBoxRunsHandlerOnlyOnChange() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, designed);
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(int, clicks);
    QCheckBox box;
    box.setChecked(designed);
    box.setEnabled(enabled);
    QList<bool> seen;
    connect(&box, &QCheckBox::clicked, [&](bool state) { seen << box.isChecked() << state; });
    OpenWith(stored);
    RestoreObject(QStringLiteral("Opt"), &box);
    QCOMPARE(box.isChecked(), checked);
    QCOMPARE(seen.size(), clicks * 2);
    // The handler already sees the new state.
    for (bool state : std::as_const(seen))
        QCOMPARE(state, checked);
}

// An option box bound to a main-window action: clicking the box triggers the
// action, whose new state the box then shows.
void TstProceduresreginiUi::checkBoxBoundToAction() {
    QAction action;
    action.setCheckable(true);
    action.setChecked(true);
    QCheckBox box;
    box.setChecked(true);
    connect(&box, &QCheckBox::clicked, &action, &QAction::trigger);
    connect(&action, &QAction::toggled, &box, &QCheckBox::setChecked);
    int triggered = 0;
    connect(&action, &QAction::triggered, [&] { ++triggered; });

    OpenWith("\"AlwaysClearPing\"=string:\"0\"\n\"Same\"=string:\"1\"\n");
    RestoreObject(QStringLiteral("AlwaysClearPing"), &box);
    QCOMPARE(triggered, 1);
    QVERIFY(!action.isChecked());
    QVERIFY(!box.isChecked());
    RestoreObject(QStringLiteral("AlwaysClearPing"), &box); // already so: nothing runs
    QCOMPARE(triggered, 1);
    ClosePref();

    // The saved state comes back at the next start.
    OpenPref();
    SaveObject(QStringLiteral("AlwaysClearPing"), &box);
    QVERIFY(ClosePref());
    QVERIFY(ReadAll(StorePath()).contains("\"AlwaysClearPing\"=string:\"0\""));
}

void TstProceduresreginiUi::radioButtons_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("designedA");
    QTest::addColumn<bool>("checkedA");
    QTest::addColumn<bool>("checkedB");
    QTest::addColumn<int>("clicksA");
    QTest::addColumn<int>("clicksB");
    // A restored in the order A then B, as the settings code does.
    // clang-format off
    QTest::newRow("radio-b-becomes-checked")
        << QByteArray("\"A\"=string:\"0\"\n\"B\"=string:\"1\"\n") << true  << false << true  << 0 << 1;
    QTest::newRow("radio-a-becomes-checked")
        << QByteArray("\"A\"=string:\"1\"\n\"B\"=string:\"0\"\n") << false << true  << false << 1 << 0;
    QTest::newRow("radio-same-state-nothing")
        << QByteArray("\"A\"=string:\"1\"\n\"B\"=string:\"0\"\n") << true  << true  << false << 0 << 0;
    // Both stored unchecked: the group ends with none checked, quietly.
    QTest::newRow("radio-none-checked")
        << QByteArray("\"A\"=string:\"0\"\n\"B\"=string:\"0\"\n") << true  << false << false << 0 << 0;
    QTest::newRow("radio-first-run")
        << QByteArray()                                           << true  << true  << false << 0 << 0;
    // clang-format on
}

void TstProceduresreginiUi::radioButtons() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, designedA);
    QFETCH(bool, checkedA);
    QFETCH(bool, checkedB);
    QFETCH(int, clicksA);
    QFETCH(int, clicksB);
    for (bool inGroup : {false, true}) {
        RadioPair pair;
        QButtonGroup group;
        if (inGroup) {
            group.addButton(pair.a);
            group.addButton(pair.b);
        }
        (designedA ? pair.a : pair.b)->setChecked(true);
        OpenWith(stored);
        RestoreObject(QStringLiteral("A"), pair.a);
        RestoreObject(QStringLiteral("B"), pair.b);
        ClosePref();
        QCOMPARE(pair.a->isChecked(), checkedA);
        QCOMPARE(pair.b->isChecked(), checkedB);
        QCOMPARE(pair.clicksA, clicksA);
        QCOMPARE(pair.clicksB, clicksB);
        // The group is exclusive again afterwards.
        pair.a->click();
        pair.b->click();
        QVERIFY(!pair.a->isChecked());
        QVERIFY(pair.b->isChecked());
    }
}

void TstProceduresreginiUi::comboStoredForm() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({QStringLiteral("192.0.2.1"), QStringLiteral("host.example")});
    combo.setEditText(QStringLiteral("192.0.2.1"));
    OpenPref();
    CurrentSection = QStringLiteral("Ping");
    SaveObject(QStringLiteral("PingCB"), &combo);
    QVERIFY(ClosePref());
    const QByteArray file = ReadAll(StorePath());
    QVERIFY2(file.contains("[Software\\Corvalent\\QVX\\Ping]\n"
                           "\"PingCB_Txt\"=string:\"192.0.2.1\"\n"
                           "\"PingCB_NB\"=number:2\n"
                           "\"PingCB_N0\"=string:\"192.0.2.1\"\n"
                           "\"PingCB_N1\"=string:\"host.example\"\n"),
             file.constData());
}

void TstProceduresreginiUi::comboRestore_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("items"); // after the designed item "designed"
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("combo-first-run")
        << QByteArray() << QStringList() << "typed";
    QTest::newRow("combo-items-and-text")
        << QByteArray("\"CB_Txt\"=string:\"b\"\n\"CB_NB\"=number:2\n\"CB_N0\"=string:\"a\"\n\"CB_N1\"=string:\"b\"\n")
        << QStringList{"a", "b"} << "b";
    QTest::newRow("combo-missing-item-empty")
        << QByteArray("\"CB_NB\"=number:3\n\"CB_N0\"=string:\"a\"\n\"CB_N2\"=string:\"c\"\n")
        << QStringList{"a", "", "c"} << "typed";
    QTest::newRow("combo-text-not-an-item")
        << QByteArray("\"CB_Txt\"=string:\"free text\"\n\"CB_NB\"=number:1\n\"CB_N0\"=string:\"a\"\n")
        << QStringList{"a"} << "free text";
    QTest::newRow("combo-count-as-string")
        << QByteArray("\"CB_NB\"=string:\"1\"\n\"CB_N0\"=string:\"a\"\n")
        << QStringList{"a"} << "typed";
    QTest::newRow("combo-negative-count")
        << QByteArray("\"CB_NB\"=number:-4\n") << QStringList() << "typed";
    QTest::newRow("combo-damaged-huge-count")
        << QByteArray("\"CB_NB\"=number:2147483647\n\"CB_N0\"=string:\"a\"\n")
        << QStringList() << "typed"; // items checked by count below
    // clang-format on
}

void TstProceduresreginiUi::comboRestore() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("designed"));
    combo.setEditText(QStringLiteral("typed"));
    OpenWith(stored);
    RestoreObject(QStringLiteral("CB"), &combo);
    QCOMPARE(combo.currentText(), text);
    if (QTest::currentDataTag() == QByteArray("combo-damaged-huge-count")) {
        QCOMPARE(combo.count(), 1 + qvx::MaxRestoredComboItems);
        QCOMPARE(combo.itemText(1), QStringLiteral("a"));
        return;
    }
    QCOMPARE(Items(combo), QStringList{QStringLiteral("designed")} + items);
}

void TstProceduresreginiUi::comboRestoredTwiceAppendsTwice() {
    QComboBox combo;
    combo.setEditable(true);
    OpenWith("\"CB_Txt\"=string:\"a\"\n\"CB_NB\"=number:2\n\"CB_N0\"=string:\"a\"\n\"CB_N1\"=string:\"b\"\n");
    RestoreObject(QStringLiteral("CB"), &combo);
    RestoreObject(QStringLiteral("Save"), QStringLiteral("CB"), &combo);
    QCOMPARE(Items(combo), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                        QStringLiteral("b")}));
    QCOMPARE(combo.currentText(), QStringLiteral("a"));
}

void TstProceduresreginiUi::windowPosition_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("moved");
    // clang-format off
    QTest::newRow("window-both-stored")      << QByteArray("\"W_T\"=number:40\n\"W_L\"=number:50\n") << true;
    QTest::newRow("window-top-666-stays")    << QByteArray("\"W_T\"=number:-666\n\"W_L\"=number:50\n") << false;
    QTest::newRow("window-left-666-stays")   << QByteArray("\"W_T\"=number:40\n\"W_L\"=number:-666\n") << false;
    QTest::newRow("window-left-missing")     << QByteArray("\"W_T\"=number:40\n") << false;
    QTest::newRow("window-first-run")        << QByteArray() << false;
    QTest::newRow("window-negative-position")<< QByteArray("\"W_T\"=number:-20\n\"W_L\"=number:-30\n") << true;
    // clang-format on
}

void TstProceduresreginiUi::windowPosition() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, moved);
    QWidget window;
    window.resize(680, 420);
    OpenWith(stored);
    RestoreWindowsPref(QStringLiteral("W"), &window, true, true);
    QCOMPARE(window.size(), QSize(680, 420)); // no size stored: the designed one
    QCOMPARE(window.testAttribute(Qt::WA_Moved), moved);
    if (moved) {
        const int top = GetReadPref(QStringLiteral("W_T"), 0);
        const int left = GetReadPref(QStringLiteral("W_L"), 0);
        QCOMPARE(window.pos(), QPoint(left, top));
    }
}

void TstProceduresreginiUi::windowSurvivesRestart_data() {
    QTest::addColumn<bool>("size");
    QTest::addColumn<bool>("position");
    QTest::newRow("restart-size-and-position") << true << true;
    QTest::newRow("restart-size-only") << true << false;
    QTest::newRow("restart-position-only") << false << true;
}

// Position and size written at close come back at the next start.
void TstProceduresreginiUi::windowSurvivesRestart() {
    QFETCH(bool, size);
    QFETCH(bool, position);
    const QSize designed(680, 400);
    {
        QMainWindow window;
        window.setMinimumSize(680, 300);
        window.resize(designed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(812, 533);
        window.move(117, 83);
        QTRY_COMPARE_WITH_TIMEOUT(window.pos(), QPoint(117, 83), 5000);
        OpenPref();
        SaveWindowsPref(QStringLiteral("Windows Position"), QStringLiteral("MainWindows"), &window, size,
                        position);
        QVERIFY(ClosePref());
    }
    QMainWindow window;
    window.setMinimumSize(680, 300);
    window.resize(designed);
    CurrentSection = QStringLiteral("Windows Position");
    OpenPref();
    RestoreWindowsPref(QStringLiteral("MainWindows"), &window, true, true);
    ClosePref();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), size ? QSize(812, 533) : designed);
    QCOMPARE(window.testAttribute(Qt::WA_Moved), position);
    if (position)
        QCOMPARE(window.pos(), QPoint(117, 83));
}

void TstProceduresreginiUi::incrementControls() {
    QLabel label(QStringLiteral("9"));
    INCstr(&label);
    QCOMPARE(label.text(), QStringLiteral("10"));
    QLineEdit edit(QStringLiteral("-1"));
    INCstr(&edit);
    QCOMPARE(edit.text(), QStringLiteral("0"));
    QLineEdit bad(QStringLiteral("n/a"));
    QVERIFY_THROWS_EXCEPTION(TConversionError, INCstr(&bad));
    QCOMPARE(bad.text(), QStringLiteral("n/a"));
}

QTEST_MAIN(TstProceduresreginiUi)
#include "tst_proceduresregini_ui.moc"
