#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

// The version history window: "Info.rtf" in a read-only rich-text view,
// white on teal. The file is read when the window is first shown, so that the
// start-up stays light.
class TVHForm final : public QWidget {
    Q_OBJECT

public:
    explicit TVHForm(QWidget *parent = nullptr);

    QTextEdit *RichEdit1 = nullptr;
    QPushButton *CloseButton = nullptr;

    // The folder the program runs from; empty: the program's own. Tests point
    // it elsewhere.
    QString ProgramDir;
    // Reads the history into the view, from beside the program or from the
    // installed data folder, or shows the one line that says which file is
    // missing. True when a file was read.
    bool LoadHistory();
    // The file that was read, empty while none was.
    QString HistoryFile() const { return m_historyFile; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_loaded = false;
    QString m_historyFile;
};
