#pragma once

#include <QString>

// The built-in table of conventional service names by port number. It is
// compiled in: nothing is read from a file or from the system's services
// database, so every machine names a port alike. Both lookups are pure and
// safe to call from any thread.

// The name for one protocol. The protocol is compared exactly with "TCP" and
// "UDP"; any other text only finds the names that every protocol shares.
// Empty when the port has no name for that protocol.
QString GetServiceFromPort(int port, const QString &protocol);

// The name whatever the protocol: the TCP name, the UDP name, or both joined
// by " or " when they differ.
QString GetServiceFromPort(int port);
