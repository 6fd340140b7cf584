#pragma once

#include <QString>

// Network messages to a named host. The sends run on threads of their own;
// nobody waits for them and their results are not reported.

// Whether this system can send network messages at all; the options dialog
// offers the channel only then.
bool NetMessageChannelAvailable();

// Sends message from `from` to `to` on a short-lived thread of its own.
void NetSendThread(const QString &from, const QString &to, const QString &message);
void NetSendThread(const QString &to, const QString &message);
