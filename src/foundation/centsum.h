#pragma once

#include <QtGlobal>

#include <limits>

// A total of printed amounts. Each amount counts as it is printed, rounded to the cent (half
// away from zero), and the cents are added as integers: a total then always equals the sum of
// the lines above it. Amounts are single-precision floats in the records; added in floating
// point, thousands of them drift a cent or more off their lines.
class CentSum
{
public:
    CentSum() = default;

    // The cents an amount is printed with; not a number counts as 0, and magnitudes beyond any
    // real amount are held at ±90 trillion so sums cannot overflow.
    static qint64 cents(double amount);
    // An amount as it is printed: its cents as a number.
    static double rounded(double amount) { return fromCents(cents(amount)); }
    static double fromCents(qint64 cents) { return double(cents) / 100.0; }

    void add(double amount) { addCents(cents(amount)); }
    // Adds a whole number of cents, saturating instead of wrapping.
    void addCents(qint64 cents);
    CentSum &operator+=(const CentSum &other)
    {
        addCents(other.m_cents);
        return *this;
    }
    CentSum &operator-=(const CentSum &other)
    {
        // A saturated minimum has no negation; the maximum stands for it.
        addCents(other.m_cents == std::numeric_limits<qint64>::min()
                     ? std::numeric_limits<qint64>::max()
                     : -other.m_cents);
        return *this;
    }
    friend CentSum operator+(CentSum a, const CentSum &b) { return a += b; }
    friend CentSum operator-(CentSum a, const CentSum &b) { return a -= b; }
    CentSum operator-() const { return CentSum() - *this; }
    bool operator==(const CentSum &) const = default;

    qint64 inCents() const { return m_cents; }
    // The total as a number to format; exact to the cent.
    double value() const { return fromCents(m_cents); }
    bool isZero() const { return m_cents == 0; }

private:
    qint64 m_cents = 0;
};
