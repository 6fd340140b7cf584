#pragma once

#include "icmp/IPScan.h"
#include "ui/ToolThread.h"

class TListView;

// The "Class" of the range rows beside the classes A, B and C: an IPv6
// range ("IP Address": its first and last address), and a link ("IP
// Address": ff02::1 with the interface as its zone).
inline constexpr char IPScanClassIPv6[] = "IPv6";
inline constexpr char IPScanClassLink[] = "Link";

// The IP scan worker: runs a TIPScan over the tab's range list and reports
// into the tab through the hand-off; each probe is a Thread_Simple_Ping whose
// end is handled on the main thread.
class Thread_IPscan final : public TToolThread, private TIPScanReport {
    Q_OBJECT

public:
    explicit Thread_IPscan(QObject *parent = nullptr);

    TIPScanSettings Settings;
    bool ScanMethode_Ping = true;
    TListView *UseListViewForScan = nullptr;
    TListView *UseListViewForResult = nullptr;
    int ScanGaugePanel = 1;
    int DNSGaugePanel = 3;

    int MostProbesInFlight() const { return m_scan.MostProbesInFlight(); }

protected:
    void Execute() override;

private:
    void SetStatus(const QString &text) override;
    void SetSweepGauge(int percent) override;
    void SetLookupGauge(int percent) override;
    void SetRangeCell(int row, TIPScanRangeCell cell, const QString &text) override;
    void AddResult(const QString &address, const QString &msecs, const QString &name) override;
    void SetResultName(int row, const QString &text) override;
    void StartProbe(const QString &address) override;

    TIPScan m_scan;
};
