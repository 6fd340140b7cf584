#pragma once

#include <QString>

// The program's version block: the version compiled in from the project's
// own version number.
class TVersionResource final {
public:
    TVersionResource() = default;

    QString FileVersion() const;
};
