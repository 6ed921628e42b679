#pragma once

#include <QString>

// The amounts every road that takes one is tried with, typed into a field, written in a CSV cell
// or held by a property list: each is taken as its value, or refused as no number or as beyond
// 9.999.999,99 €, the same way on every road.
struct AmountCase
{
    enum Outcome { Taken, NoNumber, TooLarge };

    const char *name;  // the data tag
    const char *typed; // as typed, and as a CSV cell
    const char *plist; // the value in an XML property list
    Outcome outcome;   // typed, and in a property list
    Outcome csv;       // in a CSV cell, read as people write amounts by hand
    double value;      // the amount taken

    QString text() const { return QString::fromUtf8(typed); }
    QByteArray plistValue() const { return QByteArray(plist); }
};

inline const AmountCase amountCases[] = {
    {"1e39", "1e39", "<real>1e+39</real>", AmountCase::TooLarge, AmountCase::NoNumber, 0},
    {"forty digits", "1234567890123456789012345678901234567890",
     "<real>1234567890123456789012345678901234567890</real>", AmountCase::TooLarge,
     AmountCase::TooLarge, 0},
    {"0,005", "0,005", "<real>0.005</real>", AmountCase::Taken, AmountCase::Taken, 0.005},
    {"1,2,3", "1,2,3", "<string>1,2,3</string>", AmountCase::NoNumber, AmountCase::NoNumber, 0},
    {"-0", "-0", "<real>-0</real>", AmountCase::Taken, AmountCase::Taken, 0},
    {"1.234,56", "1.234,56", "<real>1234.56</real>", AmountCase::Taken, AmountCase::Taken,
     1234.56},
    {"neunzig", "neunzig", "<string>neunzig</string>", AmountCase::NoNumber,
     AmountCase::NoNumber, 0},
    {"9.999.999,99", "9.999.999,99", "<real>9999999.99</real>", AmountCase::Taken,
     AmountCase::Taken, 9999999.99},
    {"-1.234.567,88", "-1.234.567,88", "<real>-1234567.88</real>", AmountCase::Taken,
     AmountCase::Taken, -1234567.88},
    {"10.000.000,00", "10.000.000,00", "<real>10000000.00</real>", AmountCase::TooLarge,
     AmountCase::TooLarge, 0},
    {"-10.000.000,00", "-10.000.000,00", "<real>-10000000</real>", AmountCase::TooLarge,
     AmountCase::TooLarge, 0},
};
