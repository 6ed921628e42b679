#pragma once

#include "platform/value.h"

#include <QColor>
#include <QString>

// Colours of an entry row: the tint of its kind and the colours of its ten text fields.
class EntryRowStyle
{
public:
    // Setting (bool): no kind colouring of entry rows.
    static inline const QString hideUglinessKey = QStringLiteral("hideUgliness");

    // The text fields of a row; a column shows one of them (or none) by its record key.
    enum class Field {
        None,
        Date,
        Account,
        Title,
        AccountNumber,
        Category,
        Amount,
        Percent,
        Open,
        Number,
        Slip,
    };

    // Light red behind an expense (kind 1), light green behind income (kind 2); clear for any
    // other kind and for every row while the kind colouring is off.
    static QColor tint(const Value &kind, bool hideUgliness);
    // The field's text colour; white on the selection of the focused table (`emphasized`).
    // Field::None gives an invalid colour: the view's own.
    static QColor textColor(Field field, bool emphasized);
    static Field fieldForKey(const QString &key);
};
