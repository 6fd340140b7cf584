#pragma once

#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// INCstr on a control's text: the number it shows plus 1. Throws
// TConversionError (SysHelpers.h), leaving the text as it was, when the text
// holds no number.
void INCstr(QLabel *label);
void INCstr(QLineEdit *edit);

// A list as the user sees it: the captions of its columns in the order shown
// (hidden columns left out) and the texts of its rows in their present order
// (after a sort, the sorted order; hidden rows left out).
void ListViewTexts(const QTreeWidget *view, QStringList *captions, QList<QStringList> *rows);

// Writes a list as a column-aligned table (ResultExport.h). False with the
// reason in `error` when the file could not be written; an existing file is
// then left as it was.
bool SaveFormatListViewToFile(const QTreeWidget *view, const QString &fileName, QString *error);
// Writes a list in its JSON form, one object per row (ResultExport.h).
bool SaveListViewAsJson(const QTreeWidget *view, const QString &fileName, QString *error);
// Writes a memo's logical lines (not the wrapped lines on the screen).
bool SaveMemoToFile(const QPlainTextEdit *memo, const QString &fileName, QString *error);
