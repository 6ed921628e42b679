/*
 * Chooses an entry row's colours: the background by the entry's kind, the text by field and
 * selection. A column's record key goes through fieldForKey first, and the field it gives is what
 * textColor takes.
 */
#include "controls/entryrowstyle.h"

#include <QHash>

QColor EntryRowStyle::tint(const Value &kind, bool hideUgliness)
{
    if (!hideUgliness) {
        switch (kind.integerValue()) {
        case 1:
            // At 5 % opacity, and 7 % for the green, the tint lets the background under the row
            // show through.
            return QColor::fromRgbF(0.973f, 0.137f, 0.173f, 0.05f);
        case 2:
            return QColor::fromRgbF(0.282f, 0.676f, 0.041f, 0.07f);
        default:
            break;
        }
    }
    return QColor(Qt::transparent);
}

QColor EntryRowStyle::textColor(Field field, bool emphasized)
{
    // Comes before the selection check, so a column without a field gets the invalid colour even
    // in a selected row.
    if (field == Field::None)
        return QColor();
    if (emphasized)
        return QColor(Qt::white);
    const QColor darkGrey = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    switch (field) {
    case Field::Account:
    case Field::AccountNumber:
    case Field::Percent:
    case Field::Number:
        return darkGrey;
    case Field::Category:
    case Field::Slip:
        return grey;
    case Field::Open:
        return QColor::fromRgbF(0.801f, 0.544f, 0.138f);
    // Date, title and amount end up here.
    default:
        return QColor(Qt::black);
    }
}

EntryRowStyle::Field EntryRowStyle::fieldForKey(const QString &key)
{
    // Built once, on the first call. Two keys share the amount field, and an unlisted key gives
    // Field::None.
    static const QHash<QString, Field> fields = {
        {QStringLiteral("date"), Field::Date},
        {QStringLiteral("account"), Field::Account},
        {QStringLiteral("title"), Field::Title},
        {QStringLiteral("accountNumber"), Field::AccountNumber},
        {QStringLiteral("group"), Field::Category},
        {QStringLiteral("amount"), Field::Amount},
        {QStringLiteral("finalAmountWith"), Field::Amount},
        {QStringLiteral("taxTag"), Field::Percent},
        {QStringLiteral("openWith"), Field::Open},
        {QStringLiteral("number"), Field::Number},
        {QStringLiteral("misc1"), Field::Slip},
    };
    return fields.value(key, Field::None);
}
