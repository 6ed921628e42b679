#include "model/item.h"

#include <QLocale>
#include <cmath>

Item::Item()
{
    static const Template defaults =
        makeTemplate(QList<Default>{
                         {"image", Value::Kind::Image, "miniItemGrey"},
                         {"kind", Value::Kind::Int, "", 1},
                         {"UUID", Value::Kind::Text, ""},
                         {"parentUUID", Value::Kind::Text, ""},
                         {"parentTab", Value::Kind::Text, ""},
                         {"parentYear", Value::Kind::Text, ""},
                         {"kindTitle", Value::Kind::Text, ""},
                         {"group", Value::Kind::Text, ""},
                         {"account", Value::Kind::Text, ""},
                         {"accountNumber", Value::Kind::Text, ""},
                         {"account2", Value::Kind::Text, ""},
                         {"account3", Value::Kind::Text, ""},
                         {"date", Value::Kind::Date},
                         {"title", Value::Kind::Text, ""},
                         {"number", Value::Kind::Text, ""},
                         {"amount", Value::Kind::Text, ""},
                         {"taxBool", Value::Kind::Bool, "", 0},
                         {"taxTag", Value::Kind::Int, "", 0},
                         {"taxPerecent", Value::Kind::Float, "", 0},
                         {"taxFee", Value::Kind::Float, "", 0},
                         {"taxFeeGet", Value::Kind::Float, "", 0},
                         {"taxFeePay", Value::Kind::Float, "", 0},
                         {"incomeWith", Value::Kind::Float, "", 0},
                         {"expenseWithout", Value::Kind::Float, "", 0},
                         {"incomeWithout", Value::Kind::Float, "", 0},
                         {"expenseWith", Value::Kind::Float, "", 0},
                         {"finalAmount", Value::Kind::Float, "", 0},
                         {"finalAmountWith", Value::Kind::Float, "", 0},
                         {"finalAmountWithout", Value::Kind::Float, "", 0},
                         {"atSum", Value::Kind::Float, "", 0},
                         {"unpaidBool", Value::Kind::Bool, "", 0},
                         {"openWith", Value::Kind::Float, "", 0},
                         {"openWithout", Value::Kind::Float, "", 0},
                         {"comment", Value::Kind::Text, ""},
                         {"fileBool", Value::Kind::Bool, "", 0},
                         {"fileTitle", Value::Kind::Text, ""},
                         {"filePath", Value::Kind::Text, ""},
                         {"fileNote", Value::Kind::Text, ""},
                         {"customDatevData", Value::Kind::Bool, "", 0},
                         {"customDatevAccount", Value::Kind::Text, ""},
                         {"customDatevKey", Value::Kind::Text, ""},
                     } +
                     numbered("misc", 9, Value::Kind::Text) +
                     QList<Default>{
                         {"templateTitle", Value::Kind::Text, ""},
                         {"bool1", Value::Kind::Bool, "", 0},
                         {"bool2", Value::Kind::Bool, "", 0},
                         {"bool3", Value::Kind::Bool, "", 0},
                     } +
                     numbered("float", 3, Value::Kind::Float) +
                     QList<Default>{
                         {"string1", Value::Kind::Text, ""},
                         {"string2", Value::Kind::Text, ""},
                         {"string3", Value::Kind::Text, ""},
                         {"additionalDate1", Value::Kind::Date},
                         {"additionalDate2", Value::Kind::Date},
                         {"additionalDate3", Value::Kind::Date},
                     });
    applyTemplate(defaults);
}

QString Item::sumString() const
{
    const Value amount = value(QStringLiteral("finalAmountWith"));
    if (amount.isNull())
        return QString();
    // The decimal style shows up to three fraction digits, without trailing zeros.
    const double rounded = std::round(amount.floatValue() * 1000.0) / 1000.0;
    QString text = QLocale().toString(rounded, 'f', 3);
    const QString decimal = QLocale().decimalPoint();
    if (text.contains(decimal)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text;
}

QString Item::dateString() const
{
    const QDateTime date = properties().date(QStringLiteral("date"));
    return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
}
