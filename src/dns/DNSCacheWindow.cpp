#include "dns/DNSCacheWindow.h"

#include "app/Handoff.h"
#include "app/widgets/TListView.h"
#include "dns/FastDNSQuery.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
TTDNSCache *g_instance = nullptr;

enum Column { ColHost, ColAddress, ColRequested };
} // namespace

TTDNSCache::TTDNSCache(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TDNSCache"));
    setWindowTitle(QStringLiteral("Quorvix DNS Cache"));
    resize(556, 398);

    LVDNSCache = new TListView(this);
    LVDNSCache->setObjectName(QStringLiteral("LVDNSCache"));
    LVDNSCache->SetColumns({QStringLiteral("Host"), QStringLiteral(" Address"), QStringLiteral("Requested")},
                           {200, 200, 80});
    LVDNSCache->header()->setStretchLastSection(false);
    LVDNSCache->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LVDNSCache);

    if (!g_instance)
        g_instance = this;
}

TTDNSCache::~TTDNSCache() {
    if (g_instance == this)
        g_instance = nullptr;
}

TTDNSCache *TTDNSCache::Instance() {
    return g_instance;
}

void TTDNSCache::SetLocalDNSTimeOut(int ms) {
    m_timeoutMs = ms >= 1 ? ms : 2000;
}

void TTDNSCache::ShowCache(QWidget *owner) {
    if (!m_placed) {
        if (!owner)
            owner = parentWidget();
        if (owner) {
            const QRect frame = owner->window()->geometry();
            // Client area on client area: the frames are the window system's.
            setGeometry(frame.x() + (frame.width() - width()) / 2,
                        frame.y() + (frame.height() - height()) / 2, width(), height());
        }
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

bool TTDNSCache::IsNumericAddress(const QString &text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const QStringView part = dot < 0 ? QStringView() : QStringView(text).mid(dot + 1);
    if (part.isEmpty() || part.size() > 3)
        return false;
    qsizetype i = 0;
    const bool negative = part[0] == QLatin1Char('-');
    if (negative || part[0] == QLatin1Char('+'))
        ++i;
    if (i == part.size())
        return false;
    int value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < QLatin1Char('0') || part[i] > QLatin1Char('9'))
            return false;
        value = value * 10 + (part[i].unicode() - '0');
    }
    if (negative)
        value = -value;
    return value >= 0 && value <= 255;
}

int TTDNSCache::FindEntry(const QString &name) const {
    const auto it = m_index.constFind(name);
    return it == m_index.cend() ? -1 : LVDNSCache->indexOfTopLevelItem(it->Item);
}

int TTDNSCache::AddEntry(const QString &name, const QString &address) {
    QTreeWidgetItem *item = LVDNSCache->AddRow({name, address, QStringLiteral("1")});
    m_index.insert(name, Entry{item, address, 1});
    return LVDNSCache->indexOfTopLevelItem(item);
}

QString TTDNSCache::CountHit(Entry &entry) {
    // While the window is hidden no view needs telling: the row's text is
    // still updated, and painted from the row when the window is shown. This
    // keeps a hit cheap for the tools that resolve through the cache.
    const QSignalBlocker quiet(LVDNSCache->isVisible() ? nullptr : LVDNSCache->model());
    entry.Item->setText(ColRequested, QString::number(++entry.Requested));
    return entry.Address;
}

QString TTDNSCache::ResolveHost(const QString &host) {
    // Most callers pass lower-case names already: no copy for them.
    const QString name = host.isLower() ? host : host.toLower();
    if (IsNumericAddress(name))
        return name;
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return LookupAndAdd(name);
    return CountHit(*it);
}

QString TTDNSCache::LookupAndAdd(const QString &name) {
    auto *lookup = new TFastDNSQuery;
    lookup->LookupServer = m_localDns;
    lookup->LookupName = name;
    lookup->LookupTimeout = m_timeoutMs;
    lookup->Resume();
    // Events keep flowing while we wait: the answer is delivered in here, and
    // other tools' workers go on reporting.
    qvx::WaitServingEvents([lookup] { return !lookup->Running; });
    const QString result = lookup->LookupResult;
    lookup->Release(); // the thread may be freed from now on
    if (result.isEmpty())
        return result;
    // A lookup of the same name started from an event served during the wait
    // may have added it already: one row per name.
    const auto it = m_index.find(name);
    if (it != m_index.end())
        return CountHit(*it);
    AddEntry(name, result);
    return result;
}
