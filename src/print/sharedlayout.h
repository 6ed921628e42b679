#pragma once

#include <QAbstractTextDocumentLayout>

#include <map>
#include <memory>

class QPainter;
class QTextDocument;

// The layout shared by the copies of one HTML template (see HtmlTemplates). Copies differ only
// in their texts; once Qt has laid out one copy at a width, a further copy whose every paragraph
// breaks into the same lines, of the same heights and each fitting its line, takes the same
// geometry. Then each paragraph is laid out on its own, at the place and width Qt gave it,
// and Qt's layout of the document (the tables in it above all, which cost more than their
// text) is skipped. A copy whose texts do not fit, and any document of a kind this does not
// know (a table whose columns follow their contents, cells spanning others, floats), is laid
// out by Qt as before.
//
// Qt widens a table column to the widest word of its cells, so copies whose texts fill a column
// differently are laid out differently: a geometry is learnt from each copy Qt lays out, up to
// a few dozen per width, and a copy takes the one whose filled columns its texts fill alike. Each is
// checked against Qt's own layout and drawing of the next copies taking it and of one in every
// few hundred after them; a mismatch ends the sharing for that template.
class SharedLayout
{
public:
    class Geometry;

    SharedLayout();
    ~SharedLayout();
    SharedLayout(const SharedLayout &) = delete;
    SharedLayout &operator=(const SharedLayout &) = delete;

    // Lays the copy out in the geometry learnt at this width and returns it; null when there
    // is none or the texts do not fit it, and the caller has Qt lay the copy out and calls
    // learn(). A copy checked against Qt comes back laid out by Qt, and null.
    const Geometry *layOut(QTextDocument *document, qreal width);
    // Takes the geometry of a copy Qt has just laid out at this width, if none is known yet.
    void learn(const QTextDocument *document, qreal width);

    // The height of the document, as Qt's layout gives it.
    static qreal height(const Geometry &geometry);
    // Draws a copy laid out by layOut() as QAbstractTextDocumentLayout::draw() would.
    static void draw(const Geometry &geometry, const QTextDocument *document, QPainter *painter,
                     const QAbstractTextDocumentLayout::PaintContext &context);

    // What draw() puts on the page, kept as glyph runs so that it can be drawn again without
    // the text and its layout: a printer gets its pages one by one, and their footers name the
    // page count, so every page is laid out before the first is drawn. The drawings of a
    // document are packed into large blocks of their own, away from the heap the layout works
    // in: held for every page, they would otherwise spread that heap over many more pages of
    // memory.
    class Drawings
    {
    public:
        Drawings();
        ~Drawings();
        Drawings(const Drawings &) = delete;
        Drawings &operator=(const Drawings &) = delete;

    private:
        friend class SharedLayout;
        struct Store;
        std::unique_ptr<Store> m_store;
    };
    // A drawing kept in Drawings; valid while they are.
    struct Drawing;

    // The drawing of a copy laid out by layOut(), kept in the drawings; null when the text
    // holds what glyph runs do not show alike (backgrounds, links, decorations, objects …),
    // and the caller draws the text itself.
    static const Drawing *record(const Geometry &geometry, const QTextDocument *document,
                                 const QAbstractTextDocumentLayout::PaintContext &context,
                                 Drawings &drawings);
    // Draws a kept drawing as draw() drew the copy.
    static void draw(const Drawings &drawings, const Drawing *drawing, QPainter *painter,
                     const QAbstractTextDocumentLayout::PaintContext &context);

    // How many copies were laid out from a shared geometry since the program started; for
    // tests.
    static qsizetype sharedLayouts();
    // How many drawings record() made since the program started; for tests.
    static qsizetype recordings();

private:
    struct Shapes;
    Geometry *choose(Shapes &shapes, QTextDocument *document);

    std::map<qreal, std::unique_ptr<Shapes>> m_shapes;
};
