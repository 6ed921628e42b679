#pragma once

#include "controls/qxbigbottombarwindow.h"

#include <QWidget>

class FormPost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QXLinkButton;

// The feedback form: validates, composes the message with the system profile and sends it.
class Mailer : public QWidget
{
    Q_OBJECT

public:
    explicit Mailer(QWidget *parent = nullptr);

    QPlainTextEdit *text() const { return m_text; }
    QLineEdit *absender() const { return m_absender; }
    QComboBox *betreff() const { return m_betreff; }
    QLabel *thanks() const { return m_thanks; }
    QPushButton *sendButton() const { return m_send; }
    FormPost *formPost() const { return m_post; }
    void send();

Q_SIGNALS:
    // The form was sent; its window closes a second later.
    void sent();

private:
    void done(int status);

    QPlainTextEdit *m_text;
    QLineEdit *m_absender;
    QComboBox *m_betreff;
    QLabel *m_thanks;
    QProgressBar *m_indicator;
    QPushButton *m_send;
    FormPost *m_post;
};

// The help window: the manual, the quick-start and help pages, and the feedback form; the
// manual and the pages in the bar along its foot.
class FeedbackController : public QXBigBottomBarWindow
{
    Q_OBJECT

public:
    explicit FeedbackController(QWidget *mainWindow);

    Mailer *mailer() const { return m_mailer; }
    // The links to the quick start and the help on the web; they open the address their
    // tooltip holds.
    QXLinkButton *quickStartLink() const { return m_quickStart; }
    QXLinkButton *helpLink() const { return m_help; }
    void closeWindow();

Q_SIGNALS:
    void manualRequested();

private:
    Mailer *m_mailer;
    QXLinkButton *m_quickStart;
    QXLinkButton *m_help;
};
