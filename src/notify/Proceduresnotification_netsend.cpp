#include "notify/Proceduresnotification_netsend.h"

// The message goes out over the session service with a protocol of our own
// making, which needs no system library: the channel is always there.
bool NetMessageChannelAvailable() {
    return true;
}

// The sender thread comes with the network-message client; until then a send
// goes nowhere, as one to an unknown host would.
void NetSendThread(const QString &from, const QString &to, const QString &message) {
    Q_UNUSED(from);
    Q_UNUSED(to);
    Q_UNUSED(message);
}

void NetSendThread(const QString &to, const QString &message) {
    NetSendThread(QString(), to, message);
}
