#include "app/ExportController.h"

#include "app/ExportDialog.h"
#include "app/ToolController.h"
#include "core/LogCategories.h"
#include "ui/SysHelpersUi.h"
#include "ui/widgets/TStatusBar.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QTreeWidget>

TExportController::TExportController(TToolController *tools, QWidget *window)
    : QObject(window), ExportDialog(new TExportDialog(window)), m_tools(tools) {
    for (const TToolRow &tool : ToolTable())
        for (const TExportRow &row : tool.exports)
            if (QAction *action = row.action ? tools->Action(row.action) : nullptr)
                connect(action, &QAction::triggered, this, [this, &tool, &row] { Export(tool.tool, row); });
}

void TExportController::Export(TTool tool, const TExportRow &row) {
    TToolTab *tab = m_tools->Tab(tool);
    QWidget *source = tab ? tab->findChild<QWidget *>(QLatin1String(row.source)) : nullptr;
    if (!source) {
        qCWarning(lcApp) << "Export" << row.action << "has no result view" << row.source;
        return;
    }
    const auto *list = qobject_cast<const QTreeWidget *>(source);
    const QString fileName = ExportDialog->Execute(QLatin1String(row.fileName), list != nullptr);
    if (fileName.isEmpty())
        return;
    QString error;
    bool saved = false;
    if (list) {
        saved = TExportDialog::IsJsonFile(fileName) ? SaveListViewAsJson(list, fileName, &error)
                                                    : SaveFormatListViewToFile(list, fileName, &error);
    } else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(source)) {
        saved = SaveMemoToFile(memo, fileName, &error);
    } else {
        qCWarning(lcApp) << "Export" << row.action << "cannot read" << row.source;
        return;
    }
    if (saved)
        return;
    const TToolControls controls = tab->Controls();
    if (controls.statusBar && controls.statusPanel >= 0)
        controls.statusBar->SetPanelText(controls.statusPanel, QStringLiteral("Error : cannot save to ") +
                                                                   QDir::toNativeSeparators(fileName) +
                                                                   QStringLiteral(" : ") + error);
}
