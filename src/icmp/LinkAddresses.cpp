#include "icmp/LinkAddresses.h"

#include "core/LogCategories.h"
#include "net/ByteReader.h"
#include "net/WsocketResolve.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Netlink messages read of one dump, at most: a neighbour table is small.
constexpr int MaxDumpReads = 256;

QString ScopedText(const in6_addr &address, unsigned index) {
    sockaddr_in6 full{};
    full.sin6_family = AF_INET6;
    full.sin6_addr = address;
    if (IN6_IS_ADDR_LINKLOCAL(&address))
        full.sin6_scope_id = index;
    return AddressText(TSocketAddress::FromRaw(reinterpret_cast<const sockaddr *>(&full), sizeof full));
}

// Host-order fields of the kernel's own messages.
bool NativeU16(TByteReader &r, quint16 &value) {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? r.U16LE(value) : r.U16(value);
}

bool NativeU32(TByteReader &r, quint32 &value) {
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? r.U32LE(value) : r.U32(value);
}

// The attributes of one neighbour message (RFC 3549 2.3.2.2): its address
// and hardware address, when it belongs to `index` and has both.
void ReadNeighbour(QByteArrayView message, unsigned index, QHash<QString, QByteArray> &table) {
    TByteReader r(message);
    quint8 family = 0, flags = 0, type = 0;
    quint16 state = 0;
    quint32 interface = 0;
    // ndmsg: family, three pads, ifindex, state, flags, type.
    if (!r.U8(family) || !r.Skip(3) || !NativeU32(r, interface) || !NativeU16(r, state) || !r.U8(flags) ||
        !r.U8(type) || family != AF_INET6 || interface != index)
        return;
    QByteArray destination, hardware;
    while (r.Remaining() >= 4) {
        const qsizetype start = r.Pos();
        quint16 length = 0, kind = 0;
        if (!NativeU16(r, length) || !NativeU16(r, kind) || length < 4)
            return;
        QByteArray value;
        if (!r.Bytes(length - 4, value))
            return;
        if (kind == NDA_DST && value.size() == 16)
            destination = value;
        else if (kind == NDA_LLADDR && !value.isEmpty())
            hardware = value;
        // Attributes are aligned to 4 bytes.
        if (!r.Seek(qMin(r.Size(), start + ((length + 3) & ~3))))
            return;
    }
    if (destination.isEmpty() || hardware.isEmpty() || (state & (NUD_FAILED | NUD_INCOMPLETE)))
        return;
    in6_addr address{};
    std::memcpy(&address, destination.constData(), sizeof address);
    table.insert(ScopedText(address, index), hardware);
}

} // namespace

QString HardwareText(const QByteArray &address) {
    return QString::fromLatin1(address.toHex(':'));
}

TLinkInterface LinkInterface(const QString &name) {
    TLinkInterface link;
    link.Index = if_nametoindex(name.toLocal8Bit().constData());
    if (link.Index == 0)
        return link;
    link.Name = name;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        qCWarning(lcIcmp) << "interface addresses unreadable:" << strerror(errno);
        return link;
    }
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || name != QString::fromLocal8Bit(entry->ifa_name))
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto *packet = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
            link.HardwareAddress = QByteArray(reinterpret_cast<const char *>(packet->sll_addr),
                                              qMin<int>(packet->sll_halen, int(sizeof packet->sll_addr)));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const in6_addr &address = reinterpret_cast<const sockaddr_in6 *>(entry->ifa_addr)->sin6_addr;
            (IN6_IS_ADDR_LINKLOCAL(&address) ? link.LinkLocal : link.Global)
                << ScopedText(address, link.Index);
        }
    }
    freeifaddrs(list);
    return link;
}

QStringList LinkInterfaceNames() {
    QStringList names;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return names;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET6 && (entry->ifa_flags & IFF_UP) &&
            (entry->ifa_flags & IFF_MULTICAST) && !(entry->ifa_flags & IFF_LOOPBACK) && !names.contains(name))
            names << name;
    }
    freeifaddrs(list);
    return names;
}

QHash<QString, QByteArray> LinkNeighbours(unsigned index) {
    QHash<QString, QByteArray> table;
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        qCWarning(lcIcmp) << "no netlink socket:" << strerror(errno);
        return table;
    }
    struct {
        nlmsghdr Header;
        ndmsg Body;
    } request{};
    request.Header.nlmsg_len = sizeof request;
    request.Header.nlmsg_type = RTM_GETNEIGH;
    request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.Header.nlmsg_seq = 1;
    request.Body.ndm_family = AF_INET6;
    if (::send(fd, &request, sizeof request, 0) < 0) {
        qCWarning(lcIcmp) << "neighbour table not asked for:" << strerror(errno);
        ::close(fd);
        return table;
    }
    QByteArray buffer(65536, '\0');
    for (int i = 0; i < MaxDumpReads; ++i) {
        const ssize_t got = ::recv(fd, buffer.data(), size_t(buffer.size()), 0);
        if (got <= 0)
            break;
        TByteReader r(QByteArrayView(buffer.constData(), got));
        bool done = false;
        while (!done && r.Remaining() >= qsizetype(sizeof(nlmsghdr))) {
            const qsizetype start = r.Pos();
            quint32 length = 0;
            quint16 type = 0;
            if (!NativeU32(r, length) || !NativeU16(r, type) || length < sizeof(nlmsghdr) ||
                qsizetype(length) > r.Size() - start)
                break;
            if (type == NLMSG_DONE || type == NLMSG_ERROR)
                done = true;
            else if (type == RTM_NEWNEIGH)
                ReadNeighbour(QByteArrayView(buffer.constData() + start + sizeof(nlmsghdr),
                                             qsizetype(length - sizeof(nlmsghdr))),
                              index, table);
            if (!r.Seek(qMin(r.Size(), start + qsizetype(NLMSG_ALIGN(length)))))
                break;
        }
        if (done)
            break;
    }
    ::close(fd);
    return table;
}
