// Fuzz target of the SMTP client against a server that plays the input as
// its script (tests/ScriptedServer.h: replies split anywhere, sent before
// they are asked for, a close anywhere). The client opens, sends a message
// and quits, each request after the previous one ended. Invariants: every
// request that starts ends exactly once; a request under way when the
// server closes ends because of the close, not by running out its wait; and
// the client is back to ready after each.
#include "ScriptedServer.h"
#include "notify/SmtpCli.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int WaitMs = 300;

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "fuzz_smtpclient";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    TScriptedServer server(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (server.Port() == 0)
        return 0;
    TSmtpCli client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = QString::number(server.Port());
    client.WaitTimeoutMs = WaitMs;
    client.SignOn = QStringLiteral("fuzz.qvx.test");
    client.FromName = QStringLiteral("monitor@qvx.test");
    client.RcptName = QStringList{QStringLiteral("admin@qvx.test"), QStringLiteral("<ops@qvx.test>")};
    client.HdrSubject = QStringLiteral("fuzz");
    client.MailMessage = QStringList{QStringLiteral("first line"), QStringLiteral(".a dot")};

    using TRequestCall = void (TCustomSmtpClient::*)();
    const TRequestCall requests[] = {&TCustomSmtpClient::Open, &TCustomSmtpClient::Mail,
                                     &TCustomSmtpClient::Quit};
    int done = 0;
    bool activeAtClose = false;
    bool active = false;
    const QString timedOut = QStringLiteral("426 No answer from the server within %1 ms").arg(WaitMs);
    QEventLoop loop;
    client.OnRequestDone = [&](TCustomSmtpClient *, TSmtpRequest, int) {
        ++done;
        if (!active)
            Fail("a request ended twice, or one that never started");
        active = false;
        if (activeAtClose && client.LastResponse() == timedOut)
            Fail("a request ran out its wait after the server had closed");
        activeAtClose = false;
        loop.quit();
    };
    server.OnScriptClose = [&] { activeAtClose = active; };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { Fail("a request never ended"); });

    for (const TRequestCall request : requests) {
        const int before = done;
        try {
            active = true;
            (client.*request)();
        } catch (const SmtpException &) {
            active = false; // refused at once: nothing started
            continue;
        }
        guard.start(20 * WaitMs);
        if (done == before)
            loop.exec();
        guard.stop();
        if (client.State() != smtpReady)
            Fail("the client is not ready after its request ended");
    }
    // A second end of a request would come now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    client.Abort();
    return 0;
}
