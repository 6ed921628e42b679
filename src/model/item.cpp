/*
 * Gives a new ledger entry its starting values and formats its amount and date for display. Both
 * formatting methods read the stored values on each call and use the application's default locale,
 * so their text changes with the locale and is not meant for parsing or storage. Missing input
 * yields an empty string.
 */
#include "model/item.h"
#include "model/recordkeys.h"

#include <QLocale>
#include <cmath>

Item::Item()
{
    // The amounts that YearlyOverview adds up, incomeWithout and expenseWithout, start at 0, so a
    // fresh entry does not change any sum. The kind field starts at 1, while the other numbers and
    // the flags start at 0.
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {ItemKey::image, Value::Kind::Image, "miniItemGrey"},
                         {ItemKey::kind, Value::Kind::Int, "", 1},
                         {ItemKey::UUID, Value::Kind::Text, ""},
                         {ItemKey::parentUUID, Value::Kind::Text, ""},
                         {ItemKey::parentTab, Value::Kind::Text, ""},
                         {ItemKey::parentYear, Value::Kind::Text, ""},
                         {ItemKey::kindTitle, Value::Kind::Text, ""},
                         {ItemKey::group, Value::Kind::Text, ""},
                         {ItemKey::account, Value::Kind::Text, ""},
                         {ItemKey::accountNumber, Value::Kind::Text, ""},
                         {ItemKey::account2, Value::Kind::Text, ""},
                         {ItemKey::account3, Value::Kind::Text, ""},
                         {ItemKey::date, Value::Kind::Date},
                         {ItemKey::title, Value::Kind::Text, ""},
                         {ItemKey::number, Value::Kind::Text, ""},
                         {ItemKey::amount, Value::Kind::Text, ""},
                         {ItemKey::taxBool, Value::Kind::Bool, "", 0},
                         {ItemKey::taxTag, Value::Kind::Int, "", 0},
                         {ItemKey::taxPerecent, Value::Kind::Float, "", 0},
                         {ItemKey::taxFee, Value::Kind::Float, "", 0},
                         {ItemKey::taxFeeGet, Value::Kind::Float, "", 0},
                         {ItemKey::taxFeePay, Value::Kind::Float, "", 0},
                         {ItemKey::incomeWith, Value::Kind::Float, "", 0},
                         {ItemKey::expenseWithout, Value::Kind::Float, "", 0},
                         {ItemKey::incomeWithout, Value::Kind::Float, "", 0},
                         {ItemKey::expenseWith, Value::Kind::Float, "", 0},
                         {ItemKey::finalAmount, Value::Kind::Float, "", 0},
                         {ItemKey::finalAmountWith, Value::Kind::Float, "", 0},
                         {ItemKey::finalAmountWithout, Value::Kind::Float, "", 0},
                         {ItemKey::atSum, Value::Kind::Float, "", 0},
                         {ItemKey::unpaidBool, Value::Kind::Bool, "", 0},
                         {ItemKey::openWith, Value::Kind::Float, "", 0},
                         {ItemKey::openWithout, Value::Kind::Float, "", 0},
                         {ItemKey::comment, Value::Kind::Text, ""},
                         {ItemKey::fileBool, Value::Kind::Bool, "", 0},
                         {ItemKey::fileTitle, Value::Kind::Text, ""},
                         {ItemKey::filePath, Value::Kind::Text, ""},
                         {ItemKey::fileNote, Value::Kind::Text, ""},
                         {ItemKey::customDatevData, Value::Kind::Bool, "", 0},
                         {ItemKey::customDatevAccount, Value::Kind::Text, ""},
                         {ItemKey::customDatevKey, Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text) +
                     QList<Default>{
                         {ItemKey::templateTitle, Value::Kind::Text, ""},
                         {ItemKey::bool1, Value::Kind::Bool, "", 0},
                         {ItemKey::bool2, Value::Kind::Bool, "", 0},
                         {ItemKey::bool3, Value::Kind::Bool, "", 0},
                     } +
                     numbered("float", 3, Value::Kind::Float) +
                     QList<Default>{
                         {ItemKey::string1, Value::Kind::Text, ""},
                         {ItemKey::string2, Value::Kind::Text, ""},
                         {ItemKey::string3, Value::Kind::Text, ""},
                         {ItemKey::additionalDate1, Value::Kind::Date},
                         {ItemKey::additionalDate2, Value::Kind::Date},
                         {ItemKey::additionalDate3, Value::Kind::Date},
                     });
    // Entries made through the Empty constructor skip this step.
    applyTemplate(defaults);
}

// Formats finalAmountWith with at most three decimals. In a German locale 1234.5 first becomes
// "1.234,500" and is then cut to "1.234,5".
QString Item::sumString() const
{
    // A missing amount gives an empty string, which keeps it distinct from an amount of 0, shown
    // as "0".
    const Value amount = value(QStringLiteral("finalAmountWith"));
    if (amount.isNull())
        return QString();
    // The decimal style shows up to three fraction digits, without trailing zeros.
    const double rounded = std::round(amount.floatValue() * 1000.0) / 1000.0;
    // The fixed three decimals guarantee a separator in the text, which the trimming below relies
    // on to find where the fraction begins.
    QString text = QLocale().toString(rounded, 'f', 3);
    const QString decimal = QLocale().decimalPoint();
    // Without this check a text with no fraction would lose zeros that belong to the number,
    // turning "100" into "1".
    if (text.contains(decimal)) {
        // Stops at the separator at the latest, so zeros before it survive: "100,000" is cut to
        // "100," and no further.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // Reached with nothing left of the fraction, as in "12,"; the separator goes too, leaving
        // "12". Its length is taken from the locale's string, not assumed to be one character.
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text;
}

// Shows only the day, in the locale's short format.
QString Item::dateString() const
{
    const QDateTime date = properties().date(QStringLiteral("date"));
    // The validity check turns an absent or unusable date into an empty string.
    return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
}
