#pragma once

// Reports that record what the ICMP engines tell, one line per call, and keep
// the state a tab would show.

#include "icmp/PingReport.h"
#include "icmp/TraceReport.h"

#include <QMap>
#include <QStringList>
#include <QVector>

class TPingRecorder final : public TPingReport {
public:
    QStringList Calls;
    QStringList Statuses;
    QMap<TPingLabel, QString> Texts;
    QMap<TPingLabel, QString> Hints;
    int MinTag = -1;
    QVector<QStringList> Rows; // caption, then the sub-items
    QVector<int> Images;
    QVector<QPair<quint32, int>> Points;
    int GraphUpdates = 0;
    int Gauge = -1;
    QString Resolved = QStringLiteral("<unset>");

    static QString Name(TPingLabel label) {
        static const char *names[] = {"Send", "Received", "Lost", "Min", "Max", "Med"};
        return QString::fromLatin1(names[int(label)]);
    }
    void SetStatus(const QString &text) override {
        Statuses << text;
        Calls << QStringLiteral("status:") + text;
    }
    void SetResolved(const QString &text) override {
        Resolved = text;
        Calls << QStringLiteral("resolved:") + text;
    }
    void SetGauge(int position) override {
        Gauge = position;
        Calls << QStringLiteral("gauge:") + QString::number(position);
    }
    void SetLabelText(TPingLabel label, const QString &text) override {
        Texts[label] = text;
        Calls << QStringLiteral("text:") + Name(label) + QLatin1Char('=') + text;
    }
    void SetLabelHint(TPingLabel label, const QString &hint) override {
        Hints[label] = hint;
        Calls << QStringLiteral("hint:") + Name(label) + QLatin1Char('=') + hint;
    }
    void SetLabelTag(TPingLabel label, int tag) override {
        if (label == TPingLabel::Min)
            MinTag = tag;
        Calls << QStringLiteral("tag:") + Name(label) + QLatin1Char('=') + QString::number(tag);
    }
    void AddRow(const QString &caption) override {
        Rows.append(QStringList{caption});
        Images.append(-1);
        Calls << QStringLiteral("row:") + caption;
    }
    void AddSubItem(const QString &text) override {
        Rows.last() << text;
        Calls << QStringLiteral("sub:") + text;
    }
    void SetRowImage(int image) override {
        Images.last() = image;
        Calls << QStringLiteral("image:") + QString::number(image);
    }
    void AddGraphPoint(quint32 rgb, int value) override {
        Points.append({rgb, value});
        Calls << QStringLiteral("point:") + QString::number(rgb, 16) + QLatin1Char(':') +
                     QString::number(value);
    }
    void UpdateGraph() override {
        ++GraphUpdates;
        Calls << QStringLiteral("graph");
    }
};

class TTraceRecorder final : public TTraceReport {
public:
    QStringList Statuses;
    QVector<TTraceHop> Hops;
    QString Resolved = QStringLiteral("<unset>");
    int NameChanges = 0;

    void SetStatus(const QString &text) override { Statuses << text; }
    void SetResolved(const QString &text) override { Resolved = text; }
    void AddHop(const TTraceHop &hop) override { Hops.append(hop); }
    void SetHostname(int row, const QString &name) override {
        ++NameChanges;
        for (TTraceHop &hop : Hops)
            if (hop.Row == row)
                hop.Hostname = name;
    }
    QStringList Column(QString TTraceHop::*field) const {
        QStringList texts;
        for (const TTraceHop &hop : Hops)
            texts << hop.*field;
        return texts;
    }
};
