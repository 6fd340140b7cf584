#include "query/QueryStart.h"

#include "app/TForm1.h"
#include "app/widgets/TStatusBar.h"
#include "dns/DNSCacheWindow.h"
#include "query/QueryThread.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

namespace qvx::query {

QString ResolveServer(TForm1 *form, TTool tool, const QString &toolWord, QComboBox *serverBox,
                      TStatusBar *statusBar) {
    const QString server = serverBox->currentText();
    QAction *useCache = form->Action(QStringLiteral("Act_DNS_CACHE_") + toolWord);
    TTDNSCache *cache = form->TDNSCache ? form->TDNSCache : TTDNSCache::Instance();
    if (!useCache || !useCache->isChecked() || !cache)
        return server;

    statusBar->SetPanelText(TQueryThread::StatusPanelIndex, QStringLiteral("Resolving ") + toolWord +
                                                                QStringLiteral(" server '") + server +
                                                                QStringLiteral("'..."));
    const QString address = cache->ResolveHost(server);
    // The lookup keeps the window serving its events: Stop may have been
    // pressed meanwhile, and then no run starts.
    if (!form->StopButton(tool)->isEnabled()) {
        statusBar->SetPanelText(TQueryThread::StatusPanelIndex, QStringLiteral("Stopped"));
        return QString();
    }
    if (address.isEmpty()) {
        statusBar->SetPanelText(TQueryThread::StatusPanelIndex, toolWord + QStringLiteral(" server '") +
                                                                    serverBox->currentText() +
                                                                    QStringLiteral("' not found"));
        return QString();
    }
    statusBar->SetPanelText(TQueryThread::ResolvedPanelIndex, address);
    return address;
}

} // namespace qvx::query
