// Writes the package's change log and the AppStream metadata from the version
// history: a step of the build, so that the program's history window, the
// change log and the software centre list the same releases.
//   quorvix-release-notes HISTORY VERSION PACKAGE MAINTAINER METAINFO_IN METAINFO CHANGELOG
// The metadata is METAINFO_IN with its empty <releases/> element filled in.
// Fails when the history's newest release is not VERSION, so that a new
// version cannot be built without its entry in the history.

#include "cli/ReleaseNotes.h"

#include <QFile>

#include <cstdio>

namespace {

bool ReadFile(const QString &name, QByteArray *data) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quorvix-release-notes: cannot read %s: %s\n", qPrintable(name),
                     qPrintable(file.errorString()));
        return false;
    }
    *data = file.readAll();
    return true;
}

bool WriteFile(const QString &name, const QString &text) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "quorvix-release-notes: cannot write %s: %s\n", qPrintable(name),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: quorvix-release-notes HISTORY VERSION PACKAGE MAINTAINER METAINFO_IN "
                             "METAINFO CHANGELOG\n");
        return 2;
    }
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QByteArray history;
    QByteArray metainfo;
    if (!ReadFile(args[0], &history) || !ReadFile(args[4], &metainfo))
        return 1;
    QString error;
    const QList<cli::TRelease> releases = cli::ReadReleases(history, &error);
    if (releases.isEmpty()) {
        std::fprintf(stderr, "quorvix-release-notes: %s: %s\n", qPrintable(args[0]), qPrintable(error));
        return 1;
    }
    if (releases.first().version != args[1]) {
        std::fprintf(stderr,
                     "quorvix-release-notes: %s: the newest release is %s, the project's version is %s\n",
                     qPrintable(args[0]), qPrintable(releases.first().version), qPrintable(args[1]));
        return 1;
    }
    const QString placeholder = QStringLiteral("<releases/>");
    QString metadata = QString::fromUtf8(metainfo);
    if (metadata.count(placeholder) != 1) {
        std::fprintf(stderr, "quorvix-release-notes: %s has no single %s to fill in\n", qPrintable(args[4]),
                     qPrintable(placeholder));
        return 1;
    }
    metadata.replace(placeholder, cli::AppStreamReleases(releases));
    const QString changelog = cli::DebianChangelog(releases, args[2], args[3]);
    return WriteFile(args[5], metadata) && WriteFile(args[6], changelog) ? 0 : 1;
}
