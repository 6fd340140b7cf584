#pragma once

#include <QString>

#include <vector>

// Ports as nmap's -p writes them: numbers and ranges joined by commas
// ("22,80,1000-2000"); a range may leave out its start (-1024: from 1) or
// its end (60000-: to 65535).
namespace qvx {

// The ports in increasing order, each once; on failure returns the refusal,
// naming the part that is wrong ("port range 100-50 is backwards").
QString ParsePorts(const QString &text, std::vector<int> *ports);

} // namespace qvx
