#pragma once

#include <QString>

// Text operations around the part of a text on the left or right of a
// separator. Positions are 1-based, 0 meaning "absent"; an empty separator or
// search text never occurs. Texts are handled one character per position (the
// program's texts are single-byte, Latin-1 semantics).

// Appends pad again and again until the length is at least n (the pad is always
// appended whole); unchanged when already that long or when pad is empty.
QString CompleteStrWhith(int n, QString text, const QString &pad);
// The same, prepending pad.
QString CompleteBeginStrWhith(int n, QString text, const QString &pad);

// The part of text after the first occurrence of sep; empty when sep does not occur.
QString droite(const QString &sep, const QString &text);
// The part of text after the last occurrence of sep; empty when sep does not occur.
QString DroiteDroite(const QString &sep, const QString &text);
// The part of text before the first occurrence of sep; empty when sep does not occur.
QString gauche(const QString &sep, const QString &text);
// The part after the n-th occurrence of sep; empty when there are fewer; text itself when n <= 0.
QString NDroite(const QString &sep, const QString &text, int n);
// Field n (from 0) of text split at sep, the last field being the part after the
// last occurrence; empty when there are fewer fields.
QString GaucheNDroite(const QString &sep, const QString &text, int n);
// Number of non-overlapping occurrences of sep, scanning left to right.
int NbSousChaine(const QString &sep, const QString &text);

// Takes the characters of chars in their order and gives the position in text of
// the first of them that occurs there; 0 when none does.
int HasAnyFirstNB(const QString &text, const QString &chars);
bool HasAny(const QString &text, const QString &chars);

// Replaces every occurrence of find, searching again from the start after each
// replacement (so occurrences formed by a replacement are replaced too).
void RemplaceAllOcurence(const QString &find, const QString &replacement, QString &text);
// Position of the x-th occurrence of find; the length of text when there are
// fewer than x; 0 when x <= 0.
int PosX(const QString &find, const QString &text, int x);
// Replaces the x-th occurrence of find; text unchanged when there is none.
void RemplaceOcurenceX(const QString &find, const QString &replacement, QString &text, int x);

// True when a comes first in case-insensitive order (equal texts give true).
bool IsSupperior(const QString &a, const QString &b);
bool IsInferior(const QString &a, const QString &b);
