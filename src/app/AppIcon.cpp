#include "app/AppIcon.h"

#include "core/ProductInfo.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitAppIconResources() {
    Q_INIT_RESOURCE(appicon);
}

namespace qvx {

QIcon BuiltInAppIcon() {
    InitAppIconResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quorvix/icons/%1/quorvix.png").arg(size), QSize(size, size));
    return icon;
}

QIcon AppIcon() {
    return QIcon::fromTheme(QString::fromLatin1(product::kAppId), BuiltInAppIcon());
}

} // namespace qvx
