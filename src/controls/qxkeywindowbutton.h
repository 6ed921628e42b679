#pragma once

#include <QPointer>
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watchWindow();
    void setBlocked(bool blocked);

    QPointer<QWidget> m_window;
    bool m_blocked = false;
};
