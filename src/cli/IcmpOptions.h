#pragma once

#include "icmp/IcmpInput.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <optional>

// What the ICMP commands (ipscan, monitor) share: the echo's size and time-out
// as options, and numbers read with the ICMP tabs' checks and words.
namespace cli {

QCommandLineOption EchoSizeOption();
QCommandLineOption EchoTimeoutOption();

// Reads option values one after the other; after the first refusal the rest
// are left alone.
class TIcmpNumbers final {
public:
    explicit TIcmpNumbers(const QCommandLineParser &parser) : m_parser(parser) {}

    void Read(const QCommandLineOption &option, const TIcmpField &field, int *into);
    void Read(const QCommandLineOption &option, const TIcmpField &field, qint64 *into);
    // "Error : " and the tab's words, or empty when every number was good.
    QString Refusal() const;

private:
    std::optional<int> Next(const QCommandLineOption &option, const TIcmpField &field);

    const QCommandLineParser &m_parser;
    QString m_problem;
};

} // namespace cli
