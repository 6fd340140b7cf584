#include "app/ExportDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TExportDialog::TExportDialog(QWidget *parent)
    : QObject(parent), Choose(&TExportDialog::PlatformChooser), m_parent(parent), m_folder(QDir::homePath()) {
    setObjectName(QStringLiteral("ExportDialog"));
}

QString TExportDialog::Execute(const QString &defaultName) {
    const QString chosen = Choose ? Choose(m_parent, QDir(m_folder).filePath(defaultName)) : QString();
    if (!chosen.isEmpty())
        m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString TExportDialog::PlatformChooser(QWidget *parent, const QString &proposedPath) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
