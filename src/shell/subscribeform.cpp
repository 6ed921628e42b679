/*
 * Sends an address to the newsletter page and reports the outcome. A click or the return key
 * starts subscribeAction, which checks the address and the page's URL before it posts; the post's
 * finished signal leads to done, which frees the form, shows an alert and emits finished. The form
 * takes one request at a time.
 */
#include "shell/subscribeform.h"
#include "controls/qxroundedtextfieldcell.h"

#include "platform/alerts.h"
#include "platform/settings.h"
#include "shell/feedbackform.h"
#include "shell/formpost.h"
#include "app/weblinks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

SubscribeForm::SubscribeForm(QWidget *parent)
    : QWidget(parent)
    , m_address(new QXRoundedTextFieldCell)
    , m_spinner(new QProgressBar)
    , m_send(new QPushButton(tr("Anmelden")))
    , m_post(new FormPost(this))
{
    m_address->setObjectName(QStringLiteral("assiSubscribeField"));
    m_address->setPlaceholderText(tr("deine@email.de"));
    m_spinner->setObjectName(QStringLiteral("subscribeSpinner"));
    // Minimum and maximum both 0 make Qt show a busy bar without a percentage, as no progress is
    // known.
    m_spinner->setRange(0, 0);
    m_spinner->setMaximumWidth(60);
    m_spinner->setTextVisible(false);
    m_spinner->hide();
    m_send->setObjectName(QStringLiteral("subscribeAction"));
    connect(m_send, &QPushButton::clicked, this, &SubscribeForm::subscribeAction);
    connect(m_address, &QLineEdit::returnPressed, this, &SubscribeForm::subscribeAction);
    connect(m_post, &FormPost::finished, this, &SubscribeForm::done);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_address, 1);
    layout->addWidget(m_spinner);
    layout->addWidget(m_send);
}

void SubscribeForm::subscribeAction()
{
    // The disabled button alone would not hold off a second request: the return key in the address
    // field comes here too.
    if (m_post->isRunning())
        return;
    const QString address = m_address->text();
    if (!FeedbackForm::isAcceptableAddress(address)) {
        QApplication::beep();
        Alerts::current().run("Fehler!", "Bitte eine gültige Email Adresse angeben.", {},
                              AlertStyle::Critical);
        return;
    }
    const QUrl url = WebLinks::pageUrl(Settings::shared(), FeedbackForm::newsletterPath);
    if (!url.isValid()) {
        WebLinks::alertNoAddress();
        return;
    }
    // Locked only after both checks have passed. An early return above emits no finished signal,
    // so done would never run to enable the button again.
    m_send->setEnabled(false);
    m_spinner->show();
    m_post->post(url, FeedbackForm::newsletterBody(address));
}

void SubscribeForm::done(int status)
{
    // The form is made usable before either alert, whatever the status, so a failed attempt can be
    // repeated with the address still in the field.
    m_spinner->hide();
    m_send->setEnabled(true);
    const bool ok = FormPost::isSuccess(status);
    if (ok)
        Alerts::current().run("Erfolg!",
                              "Danke für das Anmelden. Und ja, die Nivra News bestehen aus mehr "
                              "als langweiliger Eigenwerbung. Versprochen.",
                              {}, AlertStyle::Informational);
    else
        Alerts::current().run("Fehler!",
                              "Bitte die Internetverbindung überprüfen und erneut versuchen.", {},
                              AlertStyle::Critical);
    Q_EMIT finished(ok);
}
