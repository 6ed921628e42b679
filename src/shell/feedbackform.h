#pragma once

#include "platform/alerts.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The feedback and newsletter forms without their windows: the checks, the message and the
// form bodies the web service receives.
namespace FeedbackForm {

inline const QString feedbackPath = QStringLiteral("/api/feedback.php");
inline const QString newsletterPath = QStringLiteral("/api/newsletter.php");
// The mailboxes of the web service; the service resolves them.
inline const QString feedbackRecipient = QStringLiteral("feedback");
inline const QString newsletterRecipient = QStringLiteral("newsletter");
// Sent as `email` when the typed sender is too short to answer to.
inline const QString placeholderSender = QStringLiteral("keine-adresse@kolvar.invalid");
constexpr int minimumMessage = 10;
constexpr int minimumSender = 3;
constexpr int minimumAddress = 7;

// The first failed check of the feedback form, in the form's order.
std::optional<Alert> validate(const QString &message, int subjectIndex, const QString &sender);
// The message: the profile, the sender and the text; sender and text escaped for HTML.
QString messageBody(const QString &profile, const QString &sender, const QString &message);
QByteArray feedbackBody(const QString &subject, const QString &sender, const QString &message,
                        const QString &profile);

// The subscription: whether the address is long enough, and the body sent.
bool isAcceptableAddress(const QString &address);
QByteArray newsletterBody(const QString &address);

} // namespace FeedbackForm
