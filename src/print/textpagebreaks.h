#pragma once

#include <QList>
#include <QPair>

class QTextDocument;

// Where a laid-out text may be cut between pages without cutting through a line. Lines of
// table cells side by side count together: a cut is clean only where no line of any cell
// straddles it.
class TextPageBreaks
{
public:
    // Reads the line positions of a laid-out document (y in document coordinates).
    explicit TextPageBreaks(const QTextDocument *document);

    // The largest y ≤ limit at which no line is cut. A limit in white space is itself clean;
    // a limit inside a line gives the top of that line (or of the run of lines overlapping it).
    qreal breakBefore(qreal limit) const;

    // Top and bottom of every line of a laid-out document, sorted.
    static QList<QPair<qreal, qreal>> lineExtents(const QTextDocument *document);

private:
    // Vertical extents of the lines, sorted and merged where they overlap.
    QList<QPair<qreal, qreal>> m_bands;
};
