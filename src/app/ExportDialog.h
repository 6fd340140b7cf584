#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The one save dialog of the result exports: the platform's file chooser,
// resizable, with the default suffix "txt", proposing the export's own file
// name every time, in the folder used last in this run. A chosen file that
// exists is replaced without a question: the user has just confirmed its name.
// A list may also be saved in its JSON form: a file name ending in ".json".
class TExportDialog final : public QObject {
    Q_OBJECT

public:
    explicit TExportDialog(QWidget *parent);

    // The file to write, or empty when the user cancelled. `offerJson`: the
    // chooser offers the JSON form beside the text.
    QString Execute(const QString &defaultName, bool offerJson = false);
    static const QString TextFilter;
    static const QString JsonFilter;
    static bool IsJsonFile(const QString &fileName);
    // The folder the next proposal is in.
    QString Folder() const { return m_folder; }

    // The chooser itself, given the proposed path and the file types offered
    // (the first one selected); returns the chosen path or empty. Tests put
    // their own in place, so that none opens a modal chooser.
    using TChooser =
        std::function<QString(QWidget *parent, const QString &proposedPath, const QStringList &filters)>;
    TChooser Choose;
    static QString PlatformChooser(QWidget *parent, const QString &proposedPath, const QStringList &filters);

private:
    QWidget *m_parent;
    QString m_folder;
};
