#include "core/VersionResource.h"

#include "core/BuildInfo.h"

QString TVersionResource::FileVersion() const {
    return QStringLiteral(QVX_VERSION);
}
