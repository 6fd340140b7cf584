#include "core/SupportMail.h"

#include "core/ProductInfo.h"

namespace qvx {

QString SupportMailBody(const TSupportFacts &facts) {
    const QString note = facts.dnsServerFound ? QStringLiteral("QVX Found the local DNS SERVER")
                                              : QStringLiteral("QVX Could'nt Find the local DNS SERVER");
    return QStringLiteral("Used Version: ") + facts.version + QStringLiteral(" on: ") + facts.systemVersion +
           QStringLiteral(" [") + QString::number(facts.screen.width()) + QLatin1Char('x') +
           QString::number(facts.screen.height()) + QStringLiteral("] ") + QStringLiteral(" [") + note +
           QLatin1Char(']');
}

QUrl SupportMailUrl(const TSupportFacts &facts) {
    // RFC 6068: every octet of a header value outside the unreserved set is
    // percent-encoded, blanks as %20.
    const QByteArray link = QByteArrayLiteral("mailto:") + product::kSupportAddress +
                            QByteArrayLiteral("?subject=") +
                            QUrl::toPercentEncoding(QString::fromLatin1(product::kSupportSubject)) +
                            QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(SupportMailBody(facts));
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

} // namespace qvx
