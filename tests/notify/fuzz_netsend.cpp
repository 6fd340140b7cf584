// Fuzz target of the network message client (NetBIOS session, SMB messenger
// requests) against a session service that plays the input as its script
// (tests/ScriptedServer.h). Invariants: the exchange ends with one of the
// client's statuses; when the service closes the connection the exchange
// ends because of the close, not by running out its time; and success comes
// only after the service has seen the request that ends the message.
#include "ScriptedServer.h"
#include "notify/NetSendClient.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_netsend";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    TScriptedServer server(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (server.Port() == 0)
        return 0;
    bool closed = false;
    server.OnScriptClose = [&closed] { closed = true; };
    TNetSendClient client;
    client.Port = QString::number(server.Port());
    // Two blocks of text: send-start, two send-texts, send-end.
    const quint16 status = client.Send(QStringLiteral("monitor"), QStringLiteral("127.0.0.1"),
                                       QString(200, QLatin1Char('m')), 300);
    if (status > nsBadReply)
        Fail("a status that is none of the client's");
    if (closed && status == nsTimeout)
        Fail("the exchange ran out its time after the service had closed");
    // The send-end request is an SMB message with command 0xD6.
    server.Drain();
    if (status == nsOk && !server.Received().contains("\xffSMB\xd6"))
        Fail("success before the service saw the end of the message");
    return 0;
}
