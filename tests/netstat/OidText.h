#pragma once

#include "platform/mib2agent/SnmpExtension.h"

#include <QStringList>

// Object identifiers and values of the agent calling convention as text, the
// way snmpwalk prints them numerically: "1.3.6.1.2.1.6.9.0", "Gauge32 2".

inline snmp::TOid Oid(const QString &dotted) {
    snmp::TOid oid{};
    for (const QString &arc : dotted.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        oid.arcs[oid.length++] = arc.toUInt();
    return oid;
}

inline QString Dotted(const snmp::TOid &oid) {
    QStringList arcs;
    for (uint32_t i = 0; i < oid.length; ++i)
        arcs << QString::number(oid.arcs[i]);
    return arcs.join(QLatin1Char('.'));
}

inline QString ValueText(const snmp::TValue &value) {
    switch (value.type) {
    case snmp::kInteger:
        return QStringLiteral("INTEGER %1").arg(static_cast<int32_t>(value.number));
    case snmp::kCounter32:
        return QStringLiteral("Counter32 %1").arg(value.number);
    case snmp::kGauge32:
        return QStringLiteral("Gauge32 %1").arg(value.number);
    case snmp::kIpAddress:
        return QStringLiteral("IpAddress %1.%2.%3.%4")
            .arg(value.octets[0])
            .arg(value.octets[1])
            .arg(value.octets[2])
            .arg(value.octets[3]);
    case snmp::kNull:
        return QStringLiteral("NULL");
    }
    return QStringLiteral("type %1").arg(value.type);
}
