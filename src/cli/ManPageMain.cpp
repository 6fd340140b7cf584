// Writes the manual pages quorvix.1 and QVX.1 and the bash completion into
// the folder given: a step of the build, so that they come from the same
// tables as --help.

#include "cli/Completion.h"
#include "cli/ManPage.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvix-manpages FOLDER VERSION\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString version = QString::fromLocal8Bit(argv[2]);
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("quorvix.1"), cli::QuorvixManPage(version)},
        {QStringLiteral("QVX.1"), cli::QvxManPage(version)},
        {QStringLiteral("quorvix.bash-completion"), cli::BashCompletion()}};
    for (const auto &[name, text] : pages) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            std::fprintf(stderr, "quorvix-manpages: cannot write %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
