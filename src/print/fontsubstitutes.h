#pragma once

#include <QFont>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;

// The layouts name Mac fonts (Helvetica Neue, Lucida Grande, "HelveticaNeue-Light" …) that Linux
// lacks. Left to fontconfig they fall to whatever the machine prefers, so printed pages would
// change from machine to machine; this table pins them to the metric-compatible Liberation
// families, with DejaVu behind them.
class FontSubstitutes
{
public:
    // The families that stand in for a family name, best first; empty for a name not in the table.
    static QStringList families(const QString &family);

    // A font of that family and size, substitutes applied. PostScript style names such as
    // "HelveticaNeue-Bold" also give the weight and slant of the face they name.
    static QFont font(const QString &family, qreal pointSize);

    // The font the platform would use for its interface, for small texts printed by the system.
    static QFont systemFont(qreal pointSize);

    // The same font with its families replaced; other properties stay.
    static QFont substitute(const QFont &font);

    // Replaces the families of a character format. A weight or slant named by a style suffix is
    // set only where the format has none of its own (a bold heading stays bold).
    static void apply(QTextCharFormat &format);

    // Every run, every block's character format and the default font of a document.
    static void apply(QTextDocument *document);
};
