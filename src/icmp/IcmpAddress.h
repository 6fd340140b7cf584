#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// IPv4 addresses as the ICMP tools handle them: network byte order, all bits
// set (INADDR_NONE) for "none".
inline constexpr quint32 IcmpNoAddress = 0xFFFFFFFFu;

// A dotted address in the classic forms ("203.0.113.1", also "203.0.113.01");
// false for anything else, a name among them.
bool ParseDottedAddress(const QString &text, quint32 *networkOrder);
QString DottedAddress(quint32 networkOrder);

// The address an echo tool takes of a lookup's list (in the system's order):
// the first IPv4 one when there is one, as the tools were always given, else
// the first; empty for an empty list.
QString PreferIPv4(const QStringList &addresses);
