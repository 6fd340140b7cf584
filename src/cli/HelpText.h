#pragma once

#include "cli/CommandSpec.h"

#include <QString>
#include <QStringList>

// --help, made from the commands' tables.
namespace cli {

// "quorvix ping [options] HOST"
QString Synopsis(const TCommandSpec &command);
// "-c, --count N", "-i SECONDS, --interval MS"
QString OptionNames(const TOptionSpec &option);
// The option's help with its default ("Echoes to send (default 56).").
QString OptionHelp(const TOptionSpec &option);

QString OverviewHelp();
QString CommandHelp(const TCommandSpec &command);

// `text` broken into lines of at most `width` characters.
QStringList Wrap(const QString &text, int width);

} // namespace cli
