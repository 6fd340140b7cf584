#pragma once

#include <QByteArray>
#include <QString>

// The text in code page 850, the 8-bit character set in which network
// messages travel (the receiver's default "DOS" character set). ASCII stays
// as it is; a character the code page does not have becomes "?".
QByteArray ToCodePage850(const QString &text);
