#pragma once

#include <QList>
#include <QPair>

#include <optional>

class QTextDocument;

// Where a laid-out text may be cut between pages. The best cut leaves every line and every
// table row whole, and a table's first row (its heading) with the second; where a row is too
// tall for that, a cut between lines will do. Lines of
// table cells side by side count together: a cut is clean only where no line of any cell
// straddles it.
class TextPageBreaks
{
public:
    // Reads the line and row positions of a laid-out document (y in document coordinates).
    explicit TextPageBreaks(const QTextDocument *document);

    // The largest y ≤ limit and > after that cuts no row and no line; failing that the largest
    // that cuts no line. A limit in white space is itself clean. Gives a value ≤ after when
    // every y in between cuts through a line.
    qreal breakBefore(qreal limit, qreal after) const;

    // The top of the first line of the first table row; none without a table.
    std::optional<qreal> firstRowTop() const { return m_firstRowTop; }

    // Top and bottom of every line of a laid-out document, sorted.
    static QList<QPair<qreal, qreal>> lineExtents(const QTextDocument *document);

private:
    using Bands = QList<QPair<qreal, qreal>>;
    static Bands merged(Bands extents);
    static qreal breakBefore(const Bands &bands, qreal limit);

    Bands m_lines; // lines, merged where they overlap
    Bands m_rows;  // lines and table rows, merged where they overlap
    std::optional<qreal> m_firstRowTop;
};
