#pragma once

#include "app/ToolTable.h"

#include <QObject>

class QWidget;
class TExportDialog;
class TToolController;

// The export actions of the window: each asks the save dialog for a file,
// proposing its own default name, and writes its tab's memo or list there,
// as the table of tools names them; a list goes in its JSON form when the
// chosen name ends in ".json". A failed write is told in the tab's
// status-text panel, naming the file and the reason.
class TExportController final : public QObject {
    Q_OBJECT

public:
    TExportController(TToolController *tools, QWidget *window);

    TExportDialog *ExportDialog = nullptr;

    // Runs one export of a tool, as its action does.
    void Export(TTool tool, const TExportRow &row);

private:
    TToolController *m_tools;
};
