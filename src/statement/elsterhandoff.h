#pragma once

#include "platform/result.h"
#include "statement/vatfigures.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The hand-off of a period's VAT figures to the ELSTER client: the Kennzahlen as clipboard
// text and as an XML file in the client's outbox.
namespace ElsterHandoff {

// Setting: the command that starts the ELSTER client (a program and its arguments).
inline const QString clientCommandKey = QStringLiteral("elsterClientCommand");
// Setting: the first-hand-off hint has been shown.
inline const QString hintShownKey = QStringLiteral("1winston");

// The code of a period title: "Jahr" 19, the quarters 41–44, the months 01–12. Nothing for any
// other title.
std::optional<QString> periodCode(const QString &title);

// "Kolvar_<code>_<year>.xml".
QString fileName(const QString &code, const QString &yearLabel);

// The clipboard text: a first line naming firm, tax number, period and year, then the codes
// 81, 86, 35, 36, 45, 66 and 83 with the figures' field texts; every line ends with a line
// feed. `fieldTexts` holds the texts of the seven fields in that order.
QString clipboardText(const QString &company, const QString &taxId, const QString &yearLabel,
                      const QString &periodTitle, const QStringList &fieldTexts);

// A figure as the file writes it: two decimals, no grouping, the locale's decimal mark.
QString figureText(double value, const QLocale &locale = QLocale());

// The outbox file in the ISO-8859-1 it declares, texts escaped. Fails when the ELSTER number
// or the year label holds a character outside ISO-8859-1.
Result<QByteArray> outboxXml(const QString &elsterNumber, const QString &yearLabel,
                             const QString &code, const VatFigures &figures,
                             const QLocale &locale = QLocale());

} // namespace ElsterHandoff
