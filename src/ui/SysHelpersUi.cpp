#include "ui/SysHelpersUi.h"

#include "core/ResultExport.h"
#include "core/SysHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

void INCstr(QLabel *label) {
    QString text = label->text();
    INCstr(text);
    label->setText(text);
}

void INCstr(QLineEdit *edit) {
    QString text = edit->text();
    INCstr(text);
    edit->setText(text);
}

void ListViewTexts(const QTreeWidget *view, QStringList *captions, QList<QStringList> *rows) {
    const QHeaderView *header = view->header();
    QList<int> columns;
    for (int visual = 0; visual < view->columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    const QTreeWidgetItem *headerItem = view->headerItem();
    captions->clear();
    for (int column : columns)
        *captions << headerItem->text(column);
    rows->clear();
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = view->topLevelItem(row);
        if (item->isHidden())
            continue;
        QStringList texts;
        // A row with fewer texts than columns reads as empty there.
        for (int column : columns)
            texts << item->text(column);
        *rows << texts;
    }
}

bool SaveFormatListViewToFile(const QTreeWidget *view, const QString &fileName, QString *error) {
    QStringList captions;
    QList<QStringList> rows;
    ListViewTexts(view, &captions, &rows);
    return qvx::WriteExportFile(fileName, qvx::FormatListLines(captions, rows), error);
}

bool SaveListViewAsJson(const QTreeWidget *view, const QString &fileName, QString *error) {
    QStringList captions;
    QList<QStringList> rows;
    ListViewTexts(view, &captions, &rows);
    return qvx::WriteExportFile(fileName, qvx::ListJsonLines(captions, rows), error);
}

bool SaveMemoToFile(const QPlainTextEdit *memo, const QString &fileName, QString *error) {
    // The document's plain text has one line break per paragraph, whatever
    // the wrapping on the screen.
    return qvx::WriteExportFile(fileName, qvx::MemoLines(memo->toPlainText()), error);
}
