#include "app/VersionResource.h"

#include "app/BuildInfo.h"

QString TVersionResource::FileVersion() const {
    return QStringLiteral(QVX_VERSION);
}
