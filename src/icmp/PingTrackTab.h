#pragma once

#include <QWidget>

class TForm1;

// The tab sheet of the tool: its controls are public so that the tool's
// handlers and the settings can reach them by name.
class TPingTrackTab final : public QWidget {
    Q_OBJECT

public:
    explicit TPingTrackTab(TForm1 *form, QWidget *parent = nullptr);

private:
    TForm1 *m_form;
};
