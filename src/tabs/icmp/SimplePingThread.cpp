#include "tabs/icmp/SimplePingThread.h"

#include "icmp/Ping.h"

Thread_Simple_Ping::Thread_Simple_Ping(QObject *parent) : TToolThread(parent) {
    setObjectName(QStringLiteral("Thread_Simple_Ping"));
}

void Thread_Simple_Ping::Execute() {
    // Built here, on the probing thread: its lookup completes as an event of
    // the thread that made it.
    std::unique_ptr<TPing> ping = TPing::Create(&Failure);
    if (!ping)
        return;
    Result = TSimplePing(*ping).Run(Request, [this] { return Terminated(); });
    Succeeded = Result.Probed;
}
