/*
 * Checks feedback input and composes the bodies of two mail requests, without keeping state. Texts
 * pass through two encodings in a fixed order: messageBody() escapes sender and message for HTML,
 * then formBody() encodes the result for the request.
 */
#include "shell/feedbackform.h"

#include "shell/formpost.h"

namespace FeedbackForm {

std::optional<Alert> validate(const QString &message, int subjectIndex, const QString &sender)
{
    // Lengths count UTF-16 units: a message of 9 is refused, one of 10 passes.
    if (message.size() < minimumMessage)
        return Alert{
            "Error!", "Please write at least some words. Thanks.", {}, AlertStyle::Warning};
    if (subjectIndex <= 0)
        return Alert{"Error!", "Please select subject. Thanks.", {}, AlertStyle::Warning};
    if (sender.size() < minimumSender)
        return Alert{
            "Fehler!", "Ohne Email Adresse wird das wohl nichts. Danke.", {}, AlertStyle::Warning};
    return std::nullopt;
}

QString messageBody(const QString &profile, const QString &sender, const QString &message)
{
    // The profile goes in as it comes, so markup in it stays markup.
    return profile + QStringLiteral("<br />") + QStringLiteral("Absender: ") +
           sender.toHtmlEscaped() + QStringLiteral("<br /><br /><br /><br />") +
           message.toHtmlEscaped();
}

QByteArray feedbackBody(const QString &subject, const QString &sender, const QString &message,
                        const QString &profile)
{
    const QString email = sender.size() >= minimumAddress ? sender : placeholderSender;
    return formBody({{QStringLiteral("action"), QStringLiteral("sendmail")},
                     {QStringLiteral("to"), feedbackRecipient},
                     {QStringLiteral("name"), subject},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("message"), messageBody(profile, sender, message)}});
}

bool isAcceptableAddress(const QString &address)
{
    return address.size() >= minimumAddress;
}

// Does not check the length; callers ask isAcceptableAddress() first.
QByteArray newsletterBody(const QString &address)
{
    return formBody({{QStringLiteral("action"), QStringLiteral("sendmail")},
                     {QStringLiteral("to"), newsletterRecipient},
                     {QStringLiteral("name"), QStringLiteral("New Subscriber")},
                     {QStringLiteral("email"), address},
                     {QStringLiteral("message"), address}});
}

} // namespace FeedbackForm
