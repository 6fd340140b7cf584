#include "core/Fonctionschaine.h"

namespace {

// 0-based index of the n-th (n >= 1) non-overlapping occurrence, -1 when absent.
qsizetype NthIndex(const QString &sep, const QString &text, int n) {
    if (sep.isEmpty() || n < 1)
        return -1;
    qsizetype from = 0;
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(sep, from);
        if (at < 0)
            return -1;
        from = at + sep.size();
    }
    return at;
}

} // namespace

QString CompleteStrWhith(int n, QString text, const QString &pad) {
    if (pad.isEmpty())
        return text;
    while (text.size() < n)
        text += pad;
    return text;
}

QString CompleteBeginStrWhith(int n, QString text, const QString &pad) {
    if (pad.isEmpty())
        return text;
    while (text.size() < n)
        text.prepend(pad);
    return text;
}

QString droite(const QString &sep, const QString &text) {
    const qsizetype at = sep.isEmpty() ? -1 : text.indexOf(sep);
    return at < 0 ? QString() : text.mid(at + sep.size());
}

QString DroiteDroite(const QString &sep, const QString &text) {
    const qsizetype at = sep.isEmpty() ? -1 : text.lastIndexOf(sep);
    return at < 0 ? QString() : text.mid(at + sep.size());
}

QString gauche(const QString &sep, const QString &text) {
    const qsizetype at = sep.isEmpty() ? -1 : text.indexOf(sep);
    return at < 0 ? QString() : text.left(at);
}

QString NDroite(const QString &sep, const QString &text, int n) {
    if (n <= 0)
        return text;
    const qsizetype at = NthIndex(sep, text, n);
    return at < 0 ? QString() : text.mid(at + sep.size());
}

QString GaucheNDroite(const QString &sep, const QString &text, int n) {
    if (n < 0)
        return QString();
    // Field n starts after the n-th occurrence (field 0 at the start).
    qsizetype start = 0;
    if (n > 0) {
        const qsizetype at = NthIndex(sep, text, n);
        if (at < 0)
            return QString();
        start = at + sep.size();
    }
    const qsizetype end = sep.isEmpty() ? -1 : text.indexOf(sep, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int NbSousChaine(const QString &sep, const QString &text) {
    if (sep.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(sep); at >= 0; at = text.indexOf(sep, at + sep.size()))
        ++count;
    return count;
}

int HasAnyFirstNB(const QString &text, const QString &chars) {
    for (const QChar c : chars) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0)
            return int(at + 1);
    }
    return 0;
}

bool HasAny(const QString &text, const QString &chars) {
    return HasAnyFirstNB(text, chars) != 0;
}

void RemplaceAllOcurence(const QString &find, const QString &replacement, QString &text) {
    if (find.isEmpty())
        return;
    // A replacement holding the searched text would be replaced for ever: the
    // callers never pass one, but a single pass keeps such a call finite.
    if (replacement.contains(find)) {
        text.replace(find, replacement);
        return;
    }
    // Searching again from the start finds nothing before the last replacement
    // except an occurrence overlapping its first characters, so the search can
    // resume just before it with the same result.
    qsizetype at = text.indexOf(find);
    while (at >= 0) {
        text.replace(at, find.size(), replacement);
        at = text.indexOf(find, qMax<qsizetype>(0, at - find.size() + 1));
    }
}

int PosX(const QString &find, const QString &text, int x) {
    if (x <= 0)
        return 0;
    const qsizetype at = NthIndex(find, text, x);
    return at < 0 ? int(text.size()) : int(at + 1);
}

void RemplaceOcurenceX(const QString &find, const QString &replacement, QString &text, int x) {
    const qsizetype at = NthIndex(find, text, x);
    if (at >= 0)
        text.replace(at, find.size(), replacement);
}

bool IsSupperior(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) <= 0;
}

bool IsInferior(const QString &a, const QString &b) {
    return !IsSupperior(a, b);
}
