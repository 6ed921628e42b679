/*
 * Turns a VAT period's title, identity texts and figures into a period code, a file name,
 * tab-separated clipboard text and an XML document for the ELSTER client. The functions only build
 * values; writing the file or filling the clipboard is left to the caller. fileName() and
 * outboxXml() take the period code unchecked, so a title without one has to be caught at the empty
 * optional from periodCode(). The XML formats its figures through figureText(), while
 * clipboardText() inserts ready-made texts as given.
 */
#include "statement/elsterhandoff.h"

#include "platform/uitext.h"

#include <cmath>

namespace ElsterHandoff {

std::optional<QString> periodCode(const QString &title)
{
    static const QStringList months = {
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    if (title == QLatin1String("Jahr"))
        return QStringLiteral("19");
    for (int quarter = 1; quarter <= 4; ++quarter) {
        if (title == QStringLiteral("%1. Kalendervierteljahr").arg(quarter))
            return QStringLiteral("4%1").arg(quarter);
    }
    // The match is exact, and the list's order gives the number: "März" sits at index 2 and
    // becomes "03".
    const qsizetype month = months.indexOf(title);
    if (month >= 0)
        return QStringLiteral("%1").arg(month + 1, 2, 10, QLatin1Char('0'));
    return std::nullopt;
}

QString fileName(const QString &code, const QString &yearLabel)
{
    return QStringLiteral("Kolvar_%1_%2.xml").arg(code, yearLabel);
}

QString clipboardText(const QString &company, const QString &taxId, const QString &yearLabel,
                      const QString &periodTitle, const QStringList &fieldTexts)
{
    // One arg() call fills all places in a single pass, so a "%1" inside the company name stays as
    // typed.
    QString text = QStringLiteral("%1 - 1/%2/%3 / - [Kolvarsteuer-Voranmeldung %4 %5]\n")
                       .arg(company, taxId, yearLabel, periodTitle, yearLabel);
    const char *const codes[] = {"81", "86", "35", "36", "45", "66", "83"};
    // value() yields an empty string past the end of a short list, so all seven codes are still
    // written.
    for (int i = 0; i < 7; ++i) {
        text += QStringLiteral("\t\t%1\t%2\n").arg(QLatin1String(codes[i]), fieldTexts.value(i));
    }
    return text;
}

QString figureText(double value, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounds to whole cents, halves away from zero, before the zero test below.
    double cents = std::round(value * 100.0) / 100.0;
    // Negative zero also compares equal to 0.0: -0.004 rounds to -0.0 and would otherwise print
    // with a minus sign.
    if (cents == 0.0)
        cents = 0.0;
    return plain.toString(cents, 'f', 2);
}

Result<QByteArray> outboxXml(const QString &elsterNumber, const QString &yearLabel,
                             const QString &code, const VatFigures &figures, const QLocale &locale)
{
    auto fitsLatin1 = [](const QString &text) {
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return false;
        }
        return true;
    };
    // Checked up front because toLatin1() at the end reports no error for characters it can't
    // represent.
    if (!fitsLatin1(elsterNumber) || !fitsLatin1(yearLabel)) {
        return Result<QByteArray>::failure(
            UiText("ELSTER-Nummer oder Jahr enthalten Zeichen, die ISO-8859-1 nicht kennt.")
                .shown());
    }
    auto kennzahl = [&](const char *number, VatFigures::Figure figure) -> QString {
        return QStringLiteral("\t<Kennzahl nr=\"Kz%1\">%2</Kennzahl>\n")
            .arg(QLatin1String(number), figureText(figures.figure(figure), locale));
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
                                 "<WinstonAusgang>\n"
                                 "\t<Formular Typ=\"UST\"></Formular>\n");
    xml +=
        QStringLiteral("\t<Ordnungsnummer>%1</Ordnungsnummer>\n").arg(elsterNumber.toHtmlEscaped());
    xml += QStringLiteral("\t<AnmeldeJahr>%1</AnmeldeJahr>\n").arg(yearLabel.toHtmlEscaped());
    xml += QStringLiteral("\t<AnmeldeZeitraum>%1</AnmeldeZeitraum>\n").arg(code.toHtmlEscaped());
    xml += kennzahl("81", VatFigures::Tax1Sum);
    xml += kennzahl("86", VatFigures::Tax2Sum);
    xml += kennzahl("35", VatFigures::Tax3Sum);
    // Turnover at the third rate goes with its tax; without it the balance (83) would not add up.
    xml += kennzahl("36", VatFigures::Tax3Amount);
    xml += kennzahl("45", VatFigures::NichtSteuerbar);
    xml += kennzahl("66", VatFigures::AbziehbareBetraegeSteuerAmount);
    xml += kennzahl("83", VatFigures::Saldo);
    // Only the file carries 48; the clipboard text stops at 83.
    xml += kennzahl("48", VatFigures::SteuerfreieUmsaetze);
    xml += QStringLiteral("</WinstonAusgang>");
    return Result<QByteArray>::success(xml.toLatin1());
}

} // namespace ElsterHandoff
