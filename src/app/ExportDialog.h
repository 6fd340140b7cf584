#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The one save dialog of the result exports: the platform's file chooser,
// resizable, with the default suffix "txt", proposing the export's own file
// name every time, in the folder used last in this run. A chosen file that
// exists is replaced without a question: the user has just confirmed its name.
class TExportDialog final : public QObject {
    Q_OBJECT

public:
    explicit TExportDialog(QWidget *parent);

    // The file to write, or empty when the user cancelled.
    QString Execute(const QString &defaultName);
    // The folder the next proposal is in.
    QString Folder() const { return m_folder; }

    // The chooser itself, given the proposed path; returns the chosen one or
    // empty. Tests put their own in place, so that none opens a modal chooser.
    using TChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;
    TChooser Choose;
    static QString PlatformChooser(QWidget *parent, const QString &proposedPath);

private:
    QWidget *m_parent;
    QString m_folder;
};
