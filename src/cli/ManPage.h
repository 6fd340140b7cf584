#pragma once

#include <QString>

// The manual pages, made from the commands' tables (the ones --help shows),
// so that the two never tell different stories.
namespace cli {

// quorvix(1): every command with its options, defaults, exit statuses, JSON
// objects and examples.
QString QuorvixManPage(const QString &version);
// QVX(1): the window.
QString QvxManPage(const QString &version);

} // namespace cli
