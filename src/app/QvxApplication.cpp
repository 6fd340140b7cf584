#include "app/QvxApplication.h"

#include "app/AppIcon.h"
#include "core/LogCategories.h"
#include "core/ProductInfo.h"

#include <exception>

TQvxApplication::TQvxApplication(int &argc, char **argv) : QApplication(argc, argv) {
    // The desktop entry and every window's icon go by the application's identifier.
    setDesktopFileName(QString::fromLatin1(qvx::product::kAppId));
    setWindowIcon(qvx::AppIcon());
}

bool TQvxApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        // An exception that reaches the message loop is discarded; the loop goes on.
        qCWarning(lcApp) << "Exception discarded by the message loop:" << e.what();
        return false;
    } catch (...) {
        qCWarning(lcApp) << "Unknown exception discarded by the message loop";
        return false;
    }
}
