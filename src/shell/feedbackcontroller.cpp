/*
 * Shows a feedback form inside a help window and sends what was typed as one web request.
 * Mailer::send() checks the input and the address before it locks the button and starts the post;
 * done() unlocks it and either alerts or emits sent(). The window listens for sent() and hides
 * itself after a pause, while requests for the manual leave it as a signal.
 */
#include "shell/feedbackcontroller.h"
#include "controls/qxroundedtextfieldcell.h"

#include "controls/qxlinkbutton.h"
#include "platform/alerts.h"
#include "platform/settings.h"
#include "shell/feedbackform.h"
#include "shell/formpost.h"
#include "shell/systemprofile.h"
#include "app/weblinks.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Mailer::Mailer(QWidget *parent)
    : QWidget(parent)
    , m_text(new QPlainTextEdit)
    , m_absender(new QXRoundedTextFieldCell)
    , m_betreff(new QComboBox)
    , m_thanks(new QLabel(tr("Danke! Deine Nachricht ist unterwegs.")))
    , m_indicator(new QProgressBar)
    , m_send(new QPushButton(tr("Senden")))
    , m_post(new FormPost(this))
{
    m_text->setObjectName(QStringLiteral("text"));
    m_absender->setObjectName(QStringLiteral("absender"));
    m_absender->setPlaceholderText(tr("deine@email.de"));
    m_betreff->setObjectName(QStringLiteral("betreff"));
    // Item 0 is the prompt and counts as no subject.
    m_betreff->addItems({tr("Betreff wählen …"), tr("Frage"), tr("Fehler gefunden"),
                         tr("Verbesserungsvorschlag"), tr("Lob")});
    m_thanks->setObjectName(QStringLiteral("thanks"));
    m_thanks->hide();
    m_indicator->setObjectName(QStringLiteral("indicator"));
    // An empty range makes the bar a moving busy sign, as the progress of the request is not
    // known.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setMaximumWidth(80);
    m_indicator->hide();
    m_send->setObjectName(QStringLiteral("send"));
    connect(m_send, &QPushButton::clicked, this, &Mailer::send);
    connect(m_post, &FormPost::finished, this, &Mailer::done);

    auto *form = new QFormLayout;
    form->addRow(tr("Betreff:"), m_betreff);
    form->addRow(tr("Absender:"), m_absender);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_thanks);
    buttons->addStretch();
    buttons->addWidget(m_indicator);
    buttons->addWidget(m_send);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
}

void Mailer::send()
{
    // send() is public and can be called while the button is disabled, so the running request is
    // checked here too.
    if (m_post->isRunning())
        return;
    const QString message = m_text->toPlainText();
    // The form is checked before the web address, so a typing mistake is reported first.
    if (const auto refusal =
            FeedbackForm::validate(message, m_betreff->currentIndex(), m_absender->text())) {
        Alerts::current().run(*refusal);
        return;
    }
    const QUrl url = WebLinks::pageUrl(Settings::shared(), FeedbackForm::feedbackPath);
    // Leaves before the button is disabled: without a request no finished() would come to enable
    // it again.
    if (!url.isValid()) {
        WebLinks::alertNoAddress();
        return;
    }
    // done() undoes this and the next step when the request finishes, whatever the status.
    m_send->setEnabled(false);
    m_indicator->show();
    // The subject is sent as the text shown in the box, in the language of the interface.
    m_post->post(url, FeedbackForm::feedbackBody(m_betreff->currentText(), m_absender->text(),
                                                 message, SystemProfile::currentProfile()));
}

void Mailer::done(int status)
{
    // The form is released before the status is judged, so after a failure the text is still there
    // and can be sent again.
    m_indicator->hide();
    m_send->setEnabled(true);
    // A missing answer (status 0) and a server error such as 500 lead to the same alert.
    if (!FormPost::isSuccess(status)) {
        Alerts::current().run("Error!", "Please check your internet connection and try again.", {},
                              AlertStyle::Warning);
        return;
    }
    m_thanks->show();
    Q_EMIT sent();
}

FeedbackController::FeedbackController(QWidget *mainWindow)
    : QXBigBottomBarWindow(mainWindow)
    , m_mailer(new Mailer)
    , m_quickStart(new QXLinkButton(tr("Kurzanleitung")))
    , m_help(new QXLinkButton(tr("Hilfe im Netz")))
{
    setObjectName(QStringLiteral("Feedbacker"));
    setWindowTitle(tr("Hilfe und Feedback"));
    auto *manual = new QPushButton(tr("Handbuch"));
    manual->setObjectName(QStringLiteral("showIBookWindow"));
    connect(manual, &QPushButton::clicked, this, &FeedbackController::manualRequested);
    // The two links get their addresses from the window's owner through quickStartLink() and
    // helpLink(); here they have none.
    m_quickStart->setObjectName(QStringLiteral("openKurzanleitung"));
    m_help->setObjectName(QStringLiteral("openHilfe"));
    auto *row = new QHBoxLayout(bottomBar());
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(manual);
    row->addSpacing(8);
    row->addWidget(m_quickStart);
    row->addWidget(m_help);
    row->addStretch();
    auto *layout = new QVBoxLayout(contentView());
    layout->addWidget(new QLabel(tr("<b>Feedback</b> – schreib uns, was dir fehlt oder "
                                    "was nicht klappt:")));
    layout->addWidget(m_mailer, 1);
    // The second leaves time to read the thanks. With the window as context the timer does nothing
    // if the window is gone by then.
    connect(m_mailer, &Mailer::sent, this,
            [this] { QTimer::singleShot(1000, this, &FeedbackController::closeWindow); });
    resize(520, 460);
}

void FeedbackController::closeWindow()
{
    // Hidden rather than deleted, so the owner can show the same window again.
    hide();
}
