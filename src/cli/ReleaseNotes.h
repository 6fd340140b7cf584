#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The version history (the rich text the program shows, Info.rtf) read as a
// list of releases, and written as the package's change log and as the
// software centres' list of releases, so that all three tell the same story.
namespace cli {

struct TReleaseSection {
    QString title; // "First release", "Known limits"
    QStringList items;

    bool operator==(const TReleaseSection &other) const = default;
};

struct TRelease {
    QString version;
    QDate date;
    QList<TReleaseSection> sections;
};

// The releases in the history's order (newest first). A paragraph
// "Version <version> (<yyyy-mm-dd>)" opens a release, an underlined paragraph
// a section of it, a bulleted paragraph an item of that section; any other
// paragraph (the history's title, a closing word) belongs to none. Empty with
// *error set when the history has no release, a release has no date or no
// item, or an item comes before any section.
QList<TRelease> ReadReleases(const QByteArray &rtf, QString *error);

// The change log of the native Debian package: one entry a release, its
// sections as starred lines and its items as dashed ones, wrapped at 78
// columns.
QString DebianChangelog(const QList<TRelease> &releases, const QString &package, const QString &maintainer);

// The AppStream metadata's <releases> element, indented for its place in the
// component.
QString AppStreamReleases(const QList<TRelease> &releases);

} // namespace cli
