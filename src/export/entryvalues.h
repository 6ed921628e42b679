#pragma once

#include "model/item.h"

#include <array>

// The values of one entry that the exports read, found in one pass over its attributes: the
// writers read a dozen keys of every entry, and looking each key up by its name costs more than
// writing the field.
class EntryValues
{
public:
    enum Key {
        Date, Title, Misc1, Number, Group, Account, AccountNumber, Comment, TaxBool, TaxTag,
        TaxPercent, FinalAmount, FinalAmountWith, FinalAmountWithout, UnpaidBool, OpenWith,
        OpenWithout, CustomDatevData, CustomDatevAccount, CustomDatevKey, Kind, KeyCount
    };

    explicit EntryValues(const Item &item);

    const Value &value(Key key) const { return *m_values[key]; }
    QString text(Key key) const { return m_values[key]->toString(); }
    double number(Key key) const { return m_values[key]->floatValue(); }
    qint64 integer(Key key) const { return m_values[key]->integerValue(); }
    bool flag(Key key) const { return m_values[key]->boolValue(); }

private:
    // Pointers into the entry's attributes; the entry outlives the snapshot.
    std::array<const Value *, KeyCount> m_values;
};
