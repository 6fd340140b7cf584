#include "core/LogCategories.h"

Q_LOGGING_CATEGORY(lcApp, "qvx.app", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcNet, "qvx.net", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcDns, "qvx.dns", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcQuery, "qvx.query", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPortScan, "qvx.portscan", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcIcmp, "qvx.icmp", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcTime, "qvx.time", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcNetStat, "qvx.netstat", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcNotify, "qvx.notify", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcStore, "qvx.store", QtCriticalMsg)
