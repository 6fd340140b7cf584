#pragma once

#include <QWidget>

class QTimer;

// The busy animation of a tab: a small spinner that turns only while active,
// so an idle window spends no time on it.
class TAnimate final : public QWidget {
    Q_OBJECT

public:
    explicit TAnimate(QWidget *parent = nullptr);

    void SetActive(bool active);
    bool Active() const { return m_active; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    bool m_active = false;
    int m_step = 0;
};
