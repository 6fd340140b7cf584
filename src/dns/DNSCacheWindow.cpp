#include "dns/DNSCacheWindow.h"

TTDNSCache::TTDNSCache(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TDNSCache"));
    setWindowTitle(QStringLiteral("Quorvix DNS Cache"));
}
