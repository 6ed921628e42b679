#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Thelist;
class Value;
class Year;

// The days a period covers: a month, a quarter ("2. Kalendervierteljahr") or the whole year
// ("Jahr") of the year its year's label names. A period with a title of its own, or in a year
// whose label is no year, has no span: no date lies outside it.
class PeriodSpan
{
public:
    static std::optional<PeriodSpan> of(const QString &periodTitle, const QString &yearLabel);
    static std::optional<PeriodSpan> of(const Thelist *period, const Year *year);

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    bool contains(QDate day) const { return day >= m_first && day <= m_last; }
    // The local day of a stored date, when it lies outside; a missing date does not.
    std::optional<QDate> dayOutside(const Value &date) const;
    // "Februar 2026", "1. Kalendervierteljahr 2026", "Jahr 2026".
    QString name() const { return m_name; }

    // The question before an entry dated `day` is stored in the period.
    QString storeQuestion(QDate day) const;
    // The mark of an import row dated `day`.
    QString importNote(QDate day) const;

private:
    QDate m_first;
    QDate m_last;
    QString m_name;
};
