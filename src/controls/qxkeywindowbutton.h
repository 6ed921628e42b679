#pragma once

#include <QPushButton>

// A button that disappears and cannot be clicked while a window-modal dialog blocks its window,
// and comes back when the dialog is gone.
class QXKeyWindowButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QXKeyWindowButton(QWidget *parent = nullptr);
    explicit QXKeyWindowButton(const QString &text, QWidget *parent = nullptr);

    bool isBlockedByDialog() const { return m_blocked; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setBlocked(bool blocked);

    bool m_blocked = false;
};
