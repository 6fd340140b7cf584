#include "cli/ReleaseNotes.h"

#include "core/RtfReader.h"

#include <QLocale>
#include <QRegularExpression>

namespace cli {

namespace {

QString PlainText(const qvx::TRtfParagraph &paragraph) {
    QString text;
    for (const qvx::TRtfRun &run : paragraph)
        text += run.text;
    return text;
}

bool Underlined(const qvx::TRtfParagraph &paragraph) {
    bool any = false;
    for (const qvx::TRtfRun &run : paragraph) {
        if (run.text.trimmed().isEmpty())
            continue;
        if (!run.underline)
            return false;
        any = true;
    }
    return any;
}

// An item's text without its leading tab and bullet; empty for a paragraph
// that is no item.
QString BulletText(const QString &text) {
    static const QRegularExpression bullet(QStringLiteral("^\\s*\\x{2022}\\s*(.*?)\\s*$"));
    const QRegularExpressionMatch match = bullet.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Words of text in lines of at most width columns, the first after first, the
// others after rest.
QString Wrapped(const QString &text, const QString &first, const QString &rest, int width) {
    QString out;
    QString line = first;
    bool empty = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!empty && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line = rest;
            empty = true;
        }
        if (!empty)
            line += QLatin1Char(' ');
        line += word;
        empty = false;
    }
    return out + line + QLatin1Char('\n');
}

} // namespace

QList<TRelease> ReadReleases(const QByteArray &rtf, QString *error) {
    static const QRegularExpression heading(
        QStringLiteral("^\\s*Version\\s+(\\S+)(?:\\s+\\((\\d{4}-\\d{2}-\\d{2})\\))?\\s*$"));
    QList<TRelease> releases;
    const auto fail = [&](const QString &why) {
        *error = why;
        releases.clear();
        return releases;
    };
    for (const qvx::TRtfParagraph &paragraph : qvx::ReadRtf(rtf)) {
        const QString text = PlainText(paragraph);
        if (const QRegularExpressionMatch match = heading.match(text); match.hasMatch()) {
            const QDate date = QDate::fromString(match.captured(2), Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("version %1 has no date (yyyy-mm-dd) in its heading")
                                .arg(match.captured(1)));
            releases.append({match.captured(1), date, {}});
        } else if (releases.isEmpty()) {
            continue;
        } else if (Underlined(paragraph)) {
            releases.last().sections.append({text.trimmed(), {}});
        } else if (const QString item = BulletText(text); !item.isEmpty()) {
            if (releases.last().sections.isEmpty())
                return fail(
                    QStringLiteral("version %1: an item before any section").arg(releases.last().version));
            releases.last().sections.last().items.append(item);
        }
    }
    if (releases.isEmpty())
        return fail(QStringLiteral("no version heading (Version X (yyyy-mm-dd))"));
    for (const TRelease &release : releases) {
        bool anyItem = false;
        for (const TReleaseSection &section : release.sections)
            anyItem = anyItem || !section.items.isEmpty();
        if (!anyItem)
            return fail(QStringLiteral("version %1 lists no change").arg(release.version));
    }
    error->clear();
    return releases;
}

QString DebianChangelog(const QList<TRelease> &releases, const QString &package, const QString &maintainer) {
    // Debian Policy 4.4: "package (version) distribution; urgency", the
    // changes indented by two, the trailer with an RFC 5322 date.
    constexpr int Width = 78;
    QString out;
    for (const TRelease &release : releases) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += package + QStringLiteral(" (") + release.version +
               QStringLiteral(") unstable; urgency=medium\n\n");
        for (const TReleaseSection &section : release.sections) {
            out += Wrapped(section.title + QLatin1Char(':'), QStringLiteral("  * "), QStringLiteral("    "),
                           Width);
            for (const QString &item : section.items)
                out += Wrapped(item, QStringLiteral("    - "), QStringLiteral("      "), Width);
        }
        out += QStringLiteral("\n -- ") + maintainer + QStringLiteral("  ") +
               QLocale::c().toString(release.date, QStringLiteral("ddd, dd MMM yyyy")) +
               QStringLiteral(" 00:00:00 +0000\n");
    }
    return out;
}

QString AppStreamReleases(const QList<TRelease> &releases) {
    QString out = QStringLiteral("<releases>\n");
    for (const TRelease &release : releases) {
        out += QStringLiteral("    <release version=\"%1\" date=\"%2\">\n      <description>\n")
                   .arg(release.version.toHtmlEscaped(), release.date.toString(Qt::ISODate));
        for (const TReleaseSection &section : release.sections) {
            out += QStringLiteral("        <p>") + section.title.toHtmlEscaped() + QStringLiteral("</p>\n");
            if (section.items.isEmpty())
                continue;
            out += QStringLiteral("        <ul>\n");
            for (const QString &item : section.items)
                out += QStringLiteral("          <li>") + item.toHtmlEscaped() + QStringLiteral("</li>\n");
            out += QStringLiteral("        </ul>\n");
        }
        out += QStringLiteral("      </description>\n    </release>\n");
    }
    return out + QStringLiteral("  </releases>");
}

} // namespace cli
