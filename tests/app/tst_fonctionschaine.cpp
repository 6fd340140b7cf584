#include "core/Fonctionschaine.h"

#include <QtTest>

class TstFonctionschaine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitAtSeparator_data();
    void splitAtSeparator();
    void nthField_data();
    void nthField();
    void pad_data();
    void pad();
    void countAndSearch_data();
    void countAndSearch();
    void replace_data();
    void replace();
    void order_data();
    void order();
};

// Which function a row exercises.
enum class Split { Droite, DroiteDroite, Gauche };

void TstFonctionschaine::splitAtSeparator_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const int d = int(Split::Droite), dd = int(Split::DroiteDroite), g = int(Split::Gauche);
    // clang-format off
    QTest::newRow("gauche-program-file")   << g  << "."        << "QVX.exe"                << "QVX";
    QTest::newRow("gauche-first-dot")      << g  << "."        << "qvx.test.exe"           << "qvx";
    QTest::newRow("gauche-no-dot-empty")   << g  << "."        << "QVX"                    << "";
    QTest::newRow("gauche-empty-sep")      << g  << ""         << "QVX.exe"                << "";
    QTest::newRow("gauche-at-start")       << g  << "."        << ".profile"               << "";
    QTest::newRow("droite-device-prefix")  << d  << "\\Device\\" << "\\Device\\NetBT_Tcpip_{1}" << "NetBT_Tcpip_{1}";
    QTest::newRow("droite-absent-empty")   << d  << "\\Device\\" << "NetBT_Tcpip_{1}"      << "";
    QTest::newRow("droite-first-only")     << d  << "."        << "a.b.c"                  << "b.c";
    QTest::newRow("droite-at-end")         << d  << "."        << "abc."                   << "";
    QTest::newRow("droite-empty-sep")      << d  << ""         << "abc"                    << "";
    QTest::newRow("droitedroite-last")     << dd << "."        << "a.b.c"                  << "c";
    QTest::newRow("droitedroite-domain")   << dd << "."        << "www.example.org"        << "org";
    QTest::newRow("droitedroite-absent")   << dd << "."        << "localhost"              << "";
    QTest::newRow("droitedroite-long-sep") << dd << "::"       << "a::b::c"                << "c";
    // clang-format on
}

void TstFonctionschaine::splitAtSeparator() {
    QFETCH(int, function);
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString got;
    switch (Split(function)) {
    case Split::Droite:
        got = droite(sep, text);
        break;
    case Split::DroiteDroite:
        got = DroiteDroite(sep, text);
        break;
    case Split::Gauche:
        got = gauche(sep, text);
        break;
    }
    QCOMPARE(got, expected);
}

// n-th splits: NDroite (rest after the n-th separator) and GaucheNDroite (field n).
void TstFonctionschaine::nthField_data() {
    QTest::addColumn<bool>("field");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("field-first-octet")      << true  << "." << "10.0.0.1" << 0 << "10";
    QTest::newRow("field-third-octet")      << true  << "." << "10.0.0.1" << 2 << "0";
    QTest::newRow("field-last-octet")       << true  << "." << "10.0.0.1" << 3 << "1";
    QTest::newRow("field-past-end-empty")   << true  << "." << "10.0.0.1" << 4 << "";
    QTest::newRow("field-second")           << true  << "." << "192.0.2.77" << 1 << "0";
    QTest::newRow("field-empty-between")    << true  << "." << "a..b"     << 1 << "";
    QTest::newRow("field-no-sep-whole")     << true  << "." << "host"     << 0 << "host";
    QTest::newRow("field-negative-empty")   << true  << "." << "a.b"      << -1 << "";
    QTest::newRow("field-long-sep")         << true  << ", " << "x, y, z" << 1 << "y";
    QTest::newRow("rest-after-second")      << false << "." << "a.b.c.d"  << 2 << "c.d";
    QTest::newRow("rest-after-last")        << false << "." << "a.b.c.d"  << 3 << "d";
    QTest::newRow("rest-too-few-empty")     << false << "." << "a.b"      << 2 << "";
    QTest::newRow("rest-zero-whole-text")   << false << "." << "a.b"      << 0 << "a.b";
    QTest::newRow("rest-negative-whole")    << false << "." << "a.b"      << -3 << "a.b";
    QTest::newRow("rest-non-overlapping")   << false << "aa" << "aaaa"    << 2 << "";
    // clang-format on
}

void TstFonctionschaine::nthField() {
    QFETCH(bool, field);
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(field ? GaucheNDroite(sep, text, n) : NDroite(sep, text, n), expected);
}

void TstFonctionschaine::pad_data() {
    QTest::addColumn<bool>("atBegin");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("end-pad-exact")          << false << 5 << "ab"   << "xyz" << "abxyz";
    QTest::newRow("end-pad-whole-overrun")  << false << 6 << "ab"   << "xyz" << "abxyzxyz";
    QTest::newRow("end-already-long")       << false << 2 << "abc"  << "x"   << "abc";
    QTest::newRow("end-empty-pad")          << false << 9 << "ab"   << ""    << "ab";
    QTest::newRow("end-blank-columns")      << false << 6 << "Host" << " "   << "Host  ";
    QTest::newRow("begin-zeros")            << true  << 3 << "7"    << "0"   << "007";
    QTest::newRow("begin-pad-whole-overrun")<< true  << 4 << "ab"   << "xyz" << "xyzab";
    QTest::newRow("begin-empty-pad")        << true  << 4 << "ab"   << ""    << "ab";
    QTest::newRow("begin-negative-n")       << true  << -1 << "ab"  << "x"   << "ab";
    // clang-format on
}

void TstFonctionschaine::pad() {
    QFETCH(bool, atBegin);
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(QString, pad);
    QFETCH(QString, expected);
    QCOMPARE(atBegin ? CompleteBeginStrWhith(n, text, pad) : CompleteStrWhith(n, text, pad), expected);
}

enum class Search { Count, FirstOf, PosX };

void TstFonctionschaine::countAndSearch_data() {
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("a"); // separator / chars / find
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    const int c = int(Search::Count), f = int(Search::FirstOf), p = int(Search::PosX);
    // clang-format off
    QTest::newRow("count-dots")               << c << "."  << "10.0.0.1" << 0 << 3;
    QTest::newRow("count-non-overlapping")    << c << "aa" << "aaaaa"    << 0 << 2;
    QTest::newRow("count-absent")             << c << "-"  << "abc"      << 0 << 0;
    QTest::newRow("count-empty-sep")          << c << ""   << "abc"      << 0 << 0;
    // The characters are tried in their order, not by where they stand in text.
    QTest::newRow("firstof-order-of-chars")   << f << "ba" << "abc"      << 0 << 2;
    QTest::newRow("firstof-skips-absent")     << f << "zc" << "abc"      << 0 << 3;
    QTest::newRow("firstof-none")             << f << "xyz" << "abc"     << 0 << 0;
    QTest::newRow("firstof-empty-chars")      << f << ""   << "abc"      << 0 << 0;
    QTest::newRow("posx-second")              << p << "."  << "a.b.c"    << 2 << 4;
    QTest::newRow("posx-first")               << p << "."  << "a.b.c"    << 1 << 2;
    QTest::newRow("posx-fewer-gives-length")  << p << "."  << "a.b.c"    << 3 << 5;
    QTest::newRow("posx-zero")                << p << "."  << "a.b.c"    << 0 << 0;
    QTest::newRow("posx-negative")            << p << "."  << "a.b.c"    << -2 << 0;
    // clang-format on
}

void TstFonctionschaine::countAndSearch() {
    QFETCH(int, function);
    QFETCH(QString, a);
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(int, expected);
    switch (Search(function)) {
    case Search::Count:
        QCOMPARE(NbSousChaine(a, text), expected);
        break;
    case Search::FirstOf:
        QCOMPARE(HasAnyFirstNB(text, a), expected);
        QCOMPARE(HasAny(text, a), expected != 0);
        break;
    case Search::PosX:
        QCOMPARE(PosX(a, text, x), expected);
        break;
    }
}

void TstFonctionschaine::replace_data() {
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("x"); // -1: every occurrence, else the x-th only
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("all-simple")               << ","  << ";"  << "a,b,c"  << -1 << "a;b;c";
    QTest::newRow("all-delete")               << " "  << ""   << " a b "  << -1 << "ab";
    // A search from the start again finds the occurrence the deletion made.
    QTest::newRow("all-rescan-after-delete")  << "ab" << ""   << "aabb"   << -1 << "";
    QTest::newRow("all-collapse-blanks")      << "  " << " "  << "a     b" << -1 << "a b";
    QTest::newRow("all-absent")               << "x"  << "y"  << "abc"    << -1 << "abc";
    QTest::newRow("all-empty-find")           << ""   << "y"  << "abc"    << -1 << "abc";
    // Must not loop for ever on a replacement that holds the searched text.
    QTest::newRow("all-replacement-holds-find") << "a" << "aa" << "aba"   << -1 << "aabaa";
    QTest::newRow("x-second")                 << "."  << ":"  << "a.b.c"  << 2 << "a.b:c";
    QTest::newRow("x-longer-replacement")     << "."  << "<>" << "a.b.c"  << 1 << "a<>b.c";
    QTest::newRow("x-beyond-unchanged")       << "."  << ":"  << "a.b.c"  << 3 << "a.b.c";
    QTest::newRow("x-zero-unchanged")         << "."  << ":"  << "a.b.c"  << 0 << "a.b.c";
    // clang-format on
}

void TstFonctionschaine::replace() {
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(QString, text);
    QFETCH(int, x);
    QFETCH(QString, expected);
    if (x == -1)
        RemplaceAllOcurence(find, replacement, text);
    else
        RemplaceOcurenceX(find, replacement, text, x);
    QCOMPARE(text, expected);
}

void TstFonctionschaine::order_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aFirst");
    // clang-format off
    QTest::newRow("order-before")           << "alpha" << "beta"  << true;
    QTest::newRow("order-after")            << "beta"  << "alpha" << false;
    QTest::newRow("order-equal-true")       << "same"  << "same"  << true;
    QTest::newRow("order-case-ignored")     << "ALPHA" << "beta"  << true;
    QTest::newRow("order-case-only-equal")  << "Host"  << "host"  << true;
    QTest::newRow("order-prefix-first")     << "abc"   << "abcd"  << true;
    QTest::newRow("order-empty-first")      << ""      << "a"     << true;
    // clang-format on
}

void TstFonctionschaine::order() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aFirst);
    QCOMPARE(IsSupperior(a, b), aFirst);
    QCOMPARE(IsInferior(a, b), !aFirst);
}

QTEST_APPLESS_MAIN(TstFonctionschaine)
#include "tst_fonctionschaine.moc"
