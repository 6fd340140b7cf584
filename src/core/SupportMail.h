#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

namespace qvx {

// The facts a support mail reports.
struct TSupportFacts {
    QString version;       // the program's
    QString systemVersion; // GetWindowsVersionStr
    QSize screen;          // in device pixels
    bool dnsServerFound = false;
};

// The body of the support mail: "Used Version: ", the version, " on: ", the
// system version, " [", width "x" height, "] ", " [", the DNS note, "]".
QString SupportMailBody(const TSupportFacts &facts);
// The mail link to the support address with the subject and the body,
// percent-encoded (RFC 6068), so that a "#" or "&" in the system's version
// text can neither cut nor split the body.
QUrl SupportMailUrl(const TSupportFacts &facts);

} // namespace qvx
