#pragma once

#include <QWidget>

class FormPost;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The newsletter subscription: an address field and its send button. The start-up panel and
// the newsletter window both hold one.
class SubscribeForm : public QWidget
{
    Q_OBJECT

public:
    explicit SubscribeForm(QWidget *parent = nullptr);

    QLineEdit *addressField() const { return m_address; }
    QPushButton *sendButton() const { return m_send; }
    FormPost *formPost() const { return m_post; }
    // Checks the address and sends it; the answer comes as an alert.
    void subscribeAction();

Q_SIGNALS:
    void finished(bool succeeded);

private:
    void done(int status);

    QLineEdit *m_address;
    QProgressBar *m_spinner;
    QPushButton *m_send;
    FormPost *m_post;
};
