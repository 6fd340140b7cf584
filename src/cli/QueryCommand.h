#pragma once

#include <QStringList>

namespace cli {

// quorvix whois QUERY --server HOST, quorvix finger QUERY --server HOST: the
// one-line query, its answer as the server sends it. Return the exit status.
int RunWhois(const QStringList &arguments);
int RunFinger(const QStringList &arguments);

} // namespace cli
