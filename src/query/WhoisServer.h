#pragma once

#include <QString>

// "Try to find the right server": the registry of the query's top-level
// label, taken as typed ("whois.nic." and the query's last label).
QString DerivedWhoisServer(const QString &query);
