#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class SharedLayout;

// Markup shared by many blocks, cut where each block's own texts go: the HTML of a block is
// markup[0], its first text, markup[1], …, its last text and the last piece.
class HtmlPieces
{
public:
    QStringList markup;
    qsizetype size = 0;
    // Each text stands alone between two tags and the pieces hold no text of their own, so the
    // texts are masked one by one, as in the whole HTML.
    bool direct = false;
};

// A block's HTML as the pieces it shares with other blocks and its own texts.
struct PiecedHtml
{
    std::shared_ptr<const HtmlPieces> pieces;
    QStringList texts;

    // The whole HTML; nothing without pieces.
    QString html() const;
};

class QTextDocument;

// Reads the HTML of report blocks into text documents. A long report repeats the markup of its
// blocks and varies only their texts, and reading HTML is a large part of printing it: the
// markup with its texts masked is read once, and each further block of that markup is a copy
// of the document read then with its own texts put in. The result is the document
// QTextDocument::setHtml() gives; HTML whose texts could be read differently in context (runs
// of blanks, line breaks, style sheets, entities not known here …) is read by setHtml() itself,
// and a template is checked against setHtml() before it is used.
//
// Work done on the text after reading (the house font of the reports) is done once, on the
// template: it may change formats only, never the text.
class HtmlTemplates
{
public:
    using Finish = void (*)(QTextDocument *document);

    // Fills an empty document prepared for the engine (see PrintMetrics::prepare()) from the
    // HTML, as setHtml() does, then lets the finish work on it and, with mapFonts, maps its
    // fonts to the installed ones (FontSubstitutes::apply()). A document copied from a template
    // of printed text (mapFonts) comes with the layout its copies share; others with none.
    static std::shared_ptr<SharedLayout> read(const QString &html, QTextDocument *document,
                                              Finish finish = nullptr, bool mapFonts = false);

    // The pieces of a markup whose blocks differ only in their texts (see HtmlPieces).
    static std::shared_ptr<const HtmlPieces> pieces(const QStringList &markup);
    // The HTML of one such block.
    static QString html(const HtmlPieces &pieces, const QStringList &texts);
    // Reads that HTML as read() does. Where the texts stand alone between tags the HTML is not
    // made, nor searched for its texts: a long list's blocks are read from their texts.
    static std::shared_ptr<SharedLayout> read(const HtmlPieces &pieces, const QStringList &texts,
                                              QTextDocument *document, Finish finish = nullptr,
                                              bool mapFonts = false);

    // How many documents were copied from a template since the program started; for tests.
    static qsizetype copiesMade();
};
