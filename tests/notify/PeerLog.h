#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The lines that the scripted SMTP servers (tests/peers/smtpfaults.py)
// received on their last connection at `addr`, and whether the client has
// closed that connection.
struct TFaultsLog {
    QList<QByteArray> Lines;
    bool Closed = false;
    int Connections = 0;
};

inline TFaultsLog FaultsLog(const QString &addr) {
    TFaultsLog log;
    QFile file(qEnvironmentVariable("QVX_SMTPFAULTS_LOG"));
    if (!file.open(QIODevice::ReadOnly))
        return log;
    QByteArray last;
    const QByteArray prefix = addr.toLatin1() + ' ';
    for (const QByteArray &entry : file.readAll().split('\n')) {
        if (!entry.startsWith(prefix))
            continue;
        const QList<QByteArray> parts = entry.split(' ');
        if (parts.size() < 3)
            continue;
        if (parts.at(1) != last) {
            last = parts.at(1);
            log = TFaultsLog{{}, false, log.Connections + 1};
        }
        if (parts.at(2) == "close")
            log.Closed = true;
        else
            log.Lines << QByteArray::fromHex(parts.at(2));
    }
    return log;
}
