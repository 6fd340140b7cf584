#include "app/ExportDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TExportDialog::TExportDialog(QWidget *parent)
    : QObject(parent), Choose(&TExportDialog::PlatformChooser), m_parent(parent), m_folder(QDir::homePath()) {
    setObjectName(QStringLiteral("ExportDialog"));
}

const QString TExportDialog::TextFilter = QStringLiteral("Text files (*.txt)");
const QString TExportDialog::JsonFilter = QStringLiteral("JSON, one object per line (*.json)");

bool TExportDialog::IsJsonFile(const QString &fileName) {
    return fileName.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

QString TExportDialog::Execute(const QString &defaultName, bool offerJson) {
    QStringList filters{TextFilter};
    if (offerJson)
        filters << JsonFilter;
    filters << QStringLiteral("All files (*)");
    const QString chosen =
        Choose ? Choose(m_parent, QDir(m_folder).filePath(defaultName), filters) : QString();
    if (!chosen.isEmpty())
        m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString TExportDialog::PlatformChooser(QWidget *parent, const QString &proposedPath,
                                       const QStringList &filters) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Choosing the JSON form gives a name without suffix ".json".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        const bool json = filter == JsonFilter;
        dialog.setDefaultSuffix(json ? QStringLiteral("json") : QStringLiteral("txt"));
        const QString name = dialog.selectedFiles().value(0);
        if (!name.isEmpty()) {
            const QFileInfo file(name);
            dialog.selectFile(file.completeBaseName() +
                              (json ? QStringLiteral(".json") : QStringLiteral(".txt")));
        }
    });
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
