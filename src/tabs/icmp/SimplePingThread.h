#pragma once

#include "icmp/SimplePing.h"
#include "ui/ToolThread.h"

// The single-probe worker: one echo to one host on a thread of its own. Its
// on-terminate handler (main thread) reads Result; a probe that could not be
// made at all leaves Failure set.
class Thread_Simple_Ping final : public TToolThread {
    Q_OBJECT

public:
    explicit Thread_Simple_Ping(QObject *parent = nullptr);

    TSimplePingRequest Request;
    TSimplePingResult Result;
    QString Failure;

protected:
    void Execute() override;
};
