#include "portscan/ServiceTable.h"

#include <algorithm>
#include <array>

namespace {

enum class Kind {
    Every, // one name for every protocol text
    Split, // a TCP name and a different UDP name
    Tcp,   // a name for "TCP" only
    Udp,   // a name for "UDP" only
};

struct Entry {
    int port;
    Kind kind;
    const char *tcp; // the name of Every entries, else the TCP name or null
    const char *udp;
};

constexpr Entry E(int port, const char *name) {
    return {port, Kind::Every, name, nullptr};
}
constexpr Entry S(int port, const char *tcp, const char *udp) {
    return {port, Kind::Split, tcp, udp};
}
constexpr Entry T(int port, const char *tcp) {
    return {port, Kind::Tcp, tcp, nullptr};
}
constexpr Entry U(int port, const char *udp) {
    return {port, Kind::Udp, nullptr, udp};
}

// Sorted by port: a lookup is one binary search, then at most two exact
// comparisons of the protocol text.
// clang-format off
constexpr std::array kTable{
    E(7, "echo"),
    E(9, "discard (sink null)"),
    T(11, "systat (users)"),
    E(13, "daytime"),
    T(15, "netstat"),
    E(17, "qotd (quote)"),
    E(19, "chargen (ttytst source)"),
    T(20, "ftp-data"),
    T(21, "ftp"),
    T(23, "telnet"),
    T(25, "smtp (mail)"),
    E(37, "time (timserver)"),
    U(39, "rlp (resource)"),
    E(42, "name (nameserver)"),
    T(43, "whois (nicname)"),
    E(53, "domain (nameserver)"),
    T(57, "mtp"),
    U(67, "bootp"),
    U(69, "tftp"),
    T(77, "rje (netrjs)"),
    T(79, "finger"),
    E(80, "Web"),
    T(87, "link (ttylink)"),
    T(95, "supdup"),
    T(101, "hostnames"),
    T(102, "iso-tsap"),
    T(103, "dictionary (webster)/x400"),
    T(104, "x400-snd"),
    T(105, "csnet-ns"),
    T(109, "pop/pop2 (postoffice)"),
    T(110, "pop3 (postoffice)"),
    E(111, "portmap/sunrpc"),
    T(113, "auth (authentication)"),
    T(115, "sftp"),
    T(117, "path/uucp-path"),
    T(119, "nntp (usenet)"),
    U(123, "ntp (ntpd ntp)"),
    U(137, "nbname"),
    U(138, "nbdatagram"),
    T(139, "nbsession"),
    T(144, "news"),
    U(153, "sgmp"),
    T(158, "tcprepo (repository)"),
    U(161, "snmp"),
    U(162, "snmp-trap"),
    T(170, "print-srv"),
    T(175, "vmnet"),
    U(315, "load"),
    T(400, "vmnet0"),
    U(500, "sytek"),
    S(512, "exec", "biff (comsat)"),
    S(513, "login", "who (whod)"),
    S(514, "shell (cmd)", "syslog"),
    T(515, "printer (spooler)"),
    U(517, "talk"),
    U(518, "ntalk"),
    S(520, "efs", "route (router routed)"),
    U(525, "timed (timeserver)"),
    T(526, "tempo (newdate)"),
    T(530, "courier (rpc)"),
    S(531, "conference (chat)", "rvd-control (MIT disk)"),
    T(532, "netnews (readnews)"),
    U(533, "netwall"),
    T(540, "uucp (uucpd)"),
    T(543, "klogin"),
    T(544, "kshell (cmd)"),
    U(550, "new-rwho (new-who)"),
    T(556, "remotefs (rfs_server rfs)"),
    U(560, "rmonitor (rmonitord)"),
    U(561, "monitor"),
    T(600, "garcon"),
    T(601, "maitrd"),
    T(602, "busboy"),
    U(700, "acctmaster"),
    U(701, "acctslave"),
    U(702, "acct"),
    U(703, "acctlogin"),
    U(704, "acctprinter/elcsd"),
    U(705, "acctinfo"),
    U(706, "acctslave2"),
    U(707, "acctdisk"),
    E(750, "kdc"),
    E(751, "kerberos_master"),
    U(752, "passwd_server"),
    U(753, "userreg_server"),
    T(754, "krb_prop"),
    T(888, "erlogin"),
    T(1109, "kpop"),
    U(1167, "phone"),
    T(1524, "ingreslock"),
    U(1666, "maze"),
    U(2049, "nfs"),
    T(2053, "knetd"),
    T(2105, "eklogin"),
    E(3128, "Proxy"),
    T(5555, "rmt (rmtd)"),
    T(5556, "mtb (mtbd)"),
    E(8080, "Proxy"),
    T(9535, "man"),
    T(9536, "w"),
    T(9537, "mantst"),
    S(10000, "bnews", "rscs0"),
    S(10001, "queue", "rscs1"),
    S(10002, "poker", "rscs2"),
    S(10003, "gateway", "rscs3"),
    S(10004, "remp", "rscs4"),
    U(10005, "rscs5"),
    U(10006, "rscs6"),
    U(10007, "rscs7"),
    U(10008, "rscs8"),
    U(10009, "rscs9"),
    U(10010, "rscsa"),
    U(10011, "rscsb"),
    T(10012, "qmaster"),
};
// clang-format on

constexpr int Count(Kind kind) {
    return int(
        std::count_if(kTable.begin(), kTable.end(), [kind](const Entry &e) { return e.kind == kind; }));
}
static_assert(kTable.size() == 114);
static_assert(Count(Kind::Every) == 14 && Count(Kind::Split) == 10);
static_assert(Count(Kind::Tcp) == 52 && Count(Kind::Udp) == 38);
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const Entry &a, const Entry &b) { return a.port < b.port; }));

const Entry *Find(int port) {
    const auto it = std::lower_bound(kTable.begin(), kTable.end(), port,
                                     [](const Entry &e, int p) { return e.port < p; });
    return it != kTable.end() && it->port == port ? &*it : nullptr;
}

} // namespace

QString GetServiceFromPort(int port, const QString &protocol) {
    const Entry *entry = Find(port);
    if (!entry)
        return {};
    const char *name = nullptr;
    if (entry->kind == Kind::Every)
        name = entry->tcp;
    else if (protocol == QLatin1String("TCP"))
        name = entry->tcp;
    else if (protocol == QLatin1String("UDP"))
        name = entry->udp;
    return name ? QString::fromLatin1(name) : QString();
}

QString GetServiceFromPort(int port) {
    const QString tcp = GetServiceFromPort(port, QStringLiteral("TCP"));
    const QString udp = GetServiceFromPort(port, QStringLiteral("UDP"));
    if (tcp.isEmpty())
        return udp;
    if (udp.isEmpty() || tcp == udp)
        return tcp;
    return tcp + QLatin1String(" or ") + udp;
}
