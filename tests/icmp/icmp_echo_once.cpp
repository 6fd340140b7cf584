// Sends one echo with the engine and prints what happened, for the test of a
// program that runs with added capabilities (tst_icmpsecure):
//   icmp_echo_once ADDRESS
// Prints "secure=<0|1> loaded=<library> path=<datagram|raw> replies=<n>
// status=<code>" and ends with 0 after a reply, 1 without; prints
// "secure=<0|1> <status text>" and ends with 2 when the engine cannot be built.

#include "IcmpTestNet.h"
#include "icmp/ICMP.h"
#include "icmp/ICMPException.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/auxv.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: icmp_echo_once ADDRESS\n");
        return 3;
    }
    const unsigned long secure = getauxval(AT_SECURE);
    try {
        TICMP icmp;
        icmp.SetAddress(QString::fromLocal8Bit(argv[1]));
        icmp.SetTimeout(2000);
        const int replies = icmp.Ping();
        std::printf("secure=%lu loaded=%s path=%s replies=%d status=%d\n", secure,
                    qPrintable(icmp.LibraryPath()), qPrintable(OpenIcmpPath()), replies, icmp.LastError());
        return replies == 1 ? 0 : 1;
    } catch (const TICMPException &e) {
        std::printf("secure=%lu %s\n", secure, qPrintable(e.StatusText()));
        return 2;
    }
}
