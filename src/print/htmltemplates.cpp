#include "print/htmltemplates.h"

#include "print/fontsubstitutes.h"
#include "print/printmetrics.h"
#include "print/sharedlayout.h"

#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace {

// Texts are masked by characters of the private use area, one per text.
constexpr char16_t kFirstMark = 0xE000;
constexpr qsizetype kMarks = 0x1900;
// Longer HTML is a one-off (a whole table in one block): read as it is.
constexpr qsizetype kLongest = 32 * 1024;
// Markups kept at once; a report has a handful.
constexpr qsizetype kKept = 128;

std::atomic<qsizetype> g_copies{0};

bool isMark(QChar c)
{
    return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF;
}

// A character the reader and a cursor both take as one character of running text: no control
// character, no mark, and none of the characters that stand for frames and objects.
bool isOrdinary(QChar c)
{
    const char16_t code = c.unicode();
    return code >= 0x20 && !isMark(c) && !(code >= 0xFDD0 && code <= 0xFDEF) && code != 0xFFFC &&
           (!c.isSpace() || code == u' ' || code == 0x00A0);
}

// Entities whose meaning is certain; any other makes the HTML be read as it is.
std::optional<QChar> entity(QStringView name)
{
    static const QHash<QString, char16_t> named{
        {QStringLiteral("amp"), u'&'},     {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},      {QStringLiteral("quot"), u'"'},
        {QStringLiteral("nbsp"), 0x00A0},  {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("auml"), 0x00E4},  {QStringLiteral("ouml"), 0x00F6},
        {QStringLiteral("uuml"), 0x00FC},  {QStringLiteral("Auml"), 0x00C4},
        {QStringLiteral("Ouml"), 0x00D6},  {QStringLiteral("Uuml"), 0x00DC},
        {QStringLiteral("szlig"), 0x00DF}, {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("mdash"), 0x2014}, {QStringLiteral("sect"), 0x00A7},
        {QStringLiteral("copy"), 0x00A9},  {QStringLiteral("deg"), 0x00B0},
        {QStringLiteral("hellip"), 0x2026},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(u"#x") || name.startsWith(u"#X")
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        const QChar c{char16_t(code)};
        if (!ok || code > 0xFFFF || c.isSurrogate() || c.isSpace() || !isOrdinary(c))
            return std::nullopt;
        return c;
    }
    const auto it = named.constFind(name.toString());
    if (it == named.cend())
        return std::nullopt;
    return QChar(*it);
}

// A text between tags as the HTML reader gives it, when no context can change it: no blank at
// either end or next to another, no line break or tab, only known entities.
std::optional<QString> plainText(QStringView raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'&') {
            const qsizetype end = raw.indexOf(u';', i + 1);
            if (end < 0 || end - i > 10)
                return std::nullopt;
            const auto decoded = entity(raw.mid(i + 1, end - i - 1));
            if (!decoded)
                return std::nullopt;
            text += *decoded;
            i = end;
            continue;
        }
        if (!isOrdinary(c) || c.unicode() == 0x00A0)
            return std::nullopt;
        text += c;
    }
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i).isSpace() && text.at(i - 1).isSpace())
            return std::nullopt;
    }
    return text;
}

// Elements whose content is not read as running text with tags. Blanks kept by a style or by
// <pre> change nothing: a masked text holds single blanks between other characters only, read
// alike either way, and the blanks around it stay in the markup.
bool opensSpecialText(QStringView tag)
{
    qsizetype at = 1;
    if (at < tag.size() && tag.at(at) == u'/')
        ++at;
    qsizetype end = at;
    while (end < tag.size() && tag.at(end).isLetterOrNumber())
        ++end;
    const QString name = tag.mid(at, end - at).toString().toLower();
    static const QStringList special{
        QStringLiteral("style"),   QStringLiteral("script"), QStringLiteral("title"),
        QStringLiteral("head"),    QStringLiteral("textarea"), QStringLiteral("xmp"),
        QStringLiteral("listing"), QStringLiteral("plaintext"),
    };
    return special.contains(name);
}

// The HTML with each text replaced by a mark, and the texts.
struct Masked
{
    QString markup;
    QStringList texts;
};

// A text between two tags as mask() takes it: a mark in the markup and the text kept, the blanks
// at either end left in the markup. False when the HTML must be read as it is.
bool appendText(Masked &masked, QStringView raw)
{
    qsizetype first = 0;
    qsizetype last = raw.size();
    while (first < last && raw.at(first).isSpace())
        ++first;
    while (last > first && raw.at(last - 1).isSpace())
        --last;
    if (first == last) {
        masked.markup += raw;
        return true;
    }
    // Blanks at either end stay in the markup: how they are read depends on what stands
    // before them, the same there as here.
    auto text = plainText(raw.mid(first, last - first));
    if (!text) {
        // A text read by its context (a lone "&nbsp;" after a cell's lines) stays in the markup
        // as written: blocks that share it share their markup, and the template made of it is
        // checked against the HTML as any other.
        if (std::any_of(raw.begin(), raw.end(), isMark))
            return false;
        masked.markup += raw;
        return true;
    }
    if (masked.texts.size() >= kMarks)
        return false;
    masked.markup += raw.first(first);
    masked.markup += QChar(char16_t(kFirstMark + masked.texts.size()));
    masked.markup += raw.sliced(last);
    masked.texts << *text;
    return true;
}

std::optional<Masked> mask(const QString &html)
{
    Masked masked;
    masked.markup.reserve(html.size());
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        if (html.at(i) == u'<') {
            if (QStringView(html).mid(i, 4) == u"<!--")
                return std::nullopt;
            QChar quote;
            qsizetype end = i + 1;
            for (; end < size; ++end) {
                const QChar c = html.at(end);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                    else if (c == u'<' || c == u'>')
                        return std::nullopt;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'>') {
                    break;
                } else if (c == u'<') {
                    return std::nullopt;
                }
            }
            if (end >= size)
                return std::nullopt;
            const QStringView tag = QStringView(html).mid(i, end - i + 1);
            if (opensSpecialText(tag))
                return std::nullopt;
            masked.markup += tag;
            i = end + 1;
            continue;
        }
        qsizetype end = html.indexOf(u'<', i);
        if (end < 0)
            end = size;
        if (!appendText(masked, QStringView(html).mid(i, end - i)))
            return std::nullopt;
        i = end;
    }
    return masked;
}

void prepareLike(QTextDocument *document, const QTextDocument *model)
{
    PrintMetrics::prepare(document);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(model->defaultFont());
    document->setDefaultTextOption(model->defaultTextOption());
    document->setDocumentMargin(model->documentMargin());
    document->setDefaultStyleSheet(model->defaultStyleSheet());
}

// The masked markup read once, and where its marks stand.
struct Template
{
    QTextDocumentFragment content;
    QTextFrameFormat rootFormat;
    // A copied fragment leaves the formats of the first block to the document it goes into.
    QTextBlockFormat firstBlockFormat;
    QTextCharFormat firstCharFormat;
    QList<int> marks; // position of each mark, by its number
    // Marks in text that must not wrap ("white-space: nowrap"): the reader turns the blanks of
    // such a text into non-breaking spaces, and so does a copy.
    QList<bool> unbreakable;
    bool usable = false;
    // The layout of printed copies.
    std::shared_ptr<SharedLayout> layout;
};

// Where the marks stand in a read markup, by number; nothing unless each is there once, in order.
std::optional<QList<int>> markPositions(const QTextDocument &document, qsizetype count)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            for (qsizetype k = 0; k < text.size(); ++k) {
                if (!isMark(text.at(k)))
                    continue;
                if (text.at(k).unicode() - kFirstMark != positions.size())
                    return std::nullopt;
                positions << fragment.position() + int(k);
            }
        }
    }
    if (positions.size() != count)
        return std::nullopt;
    return positions;
}

// Which marks stand in text that must not wrap: the markup is read once more with a text of two
// words for each mark, and the reader's blank between them tells.
QList<bool> unbreakableMarks(const QString &markup, const QTextDocument &model,
                             const QList<int> &marks)
{
    QString probed;
    probed.reserve(markup.size() + 2 * marks.size());
    for (const QChar c : markup) {
        probed += c;
        if (isMark(c))
            probed += QStringLiteral(" ") + c;
    }
    QTextDocument probe;
    prepareLike(&probe, &model);
    probe.setHtml(probed);
    QList<bool> unbreakable(marks.size(), false);
    for (qsizetype k = 0; k < marks.size(); ++k) {
        const int blank = marks.at(k) + 2 * int(k) + 1;
        unbreakable[k] = probe.characterAt(blank) == QChar(QChar::Nbsp);
    }
    return unbreakable;
}

// The work after reading, on a document read as it is.
void finish(QTextDocument *document, HtmlTemplates::Finish work, bool mapFonts)
{
    if (work)
        work(document);
    if (mapFonts)
        FontSubstitutes::apply(document);
}

// The rest of the font mapping on a copy: its runs come mapped already.
void substituteDefaultFont(QTextDocument *document)
{
    const QFont font = FontSubstitutes::substitute(document->defaultFont());
    if (font != document->defaultFont())
        document->setDefaultFont(font);
}

// Puts a block's text in place of the `length` characters at `position`, in their format; a
// text that must not break has its blanks made unbreakable.
void putText(QTextCursor &cursor, int position, int length, const QString &text, bool unbreakable)
{
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (unbreakable)
        cursor.insertText(QString(text).replace(QLatin1Char(' '), QChar(QChar::Nbsp)), format);
    else
        cursor.insertText(text, format);
}

void fill(QTextDocument *document, const Template &source, const QStringList &texts)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.insertFragment(source.content);
    if (document->rootFrame()->frameFormat() != source.rootFormat)
        document->rootFrame()->setFrameFormat(source.rootFormat);
    cursor.setPosition(0);
    const QTextBlock first = document->begin();
    if (first.blockFormat() != source.firstBlockFormat)
        cursor.setBlockFormat(source.firstBlockFormat);
    if (first.charFormat() != source.firstCharFormat)
        cursor.setBlockCharFormat(source.firstCharFormat);
    // From the end, so the positions before stay valid.
    for (qsizetype i = texts.size() - 1; i >= 0; --i)
        putText(cursor, source.marks.at(i), 1, texts.at(i), source.unbreakable.value(i));
    cursor.endEditBlock();
}

// What a document filled from a template holds: a view's recycled document holding the copy of
// the block before takes the next block's texts in place of its own, instead of being emptied
// and filled with the whole template again (see PrinterTextView::Recycled).
class Filled : public QObject
{
public:
    static constexpr const char *name = "kolvar-template-copy";

    static Filled *of(const QTextDocument *document)
    {
        return static_cast<Filled *>(
            document->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    }

    static void remember(QTextDocument *document, const std::shared_ptr<Template> &source,
                         const QStringList &texts)
    {
        Filled *filled = of(document);
        if (!filled) {
            filled = new Filled;
            filled->setObjectName(QLatin1String(name));
            filled->setParent(document);
        }
        filled->source = source;
        filled->lengths.resize(texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            filled->lengths[i] = int(texts.at(i).size());
        filled->revision = document->revision();
    }

    static void forget(QTextDocument *document)
    {
        if (Filled *filled = of(document))
            filled->source.reset();
    }

    std::shared_ptr<Template> source;
    // The lengths of the texts in place of the marks.
    QList<int> lengths;
    // The document's revision when it was filled: a later change leaves it unknown.
    int revision = -1;
};

// Puts the texts in place of those of the copy the document holds; false when it holds none of
// this template, or one changed since.
bool refill(QTextDocument *document, const Template &source, const QStringList &texts)
{
    Filled *filled = Filled::of(document);
    if (!filled || filled->source.get() != &source || filled->revision != document->revision() ||
        filled->lengths.size() != texts.size()) {
        return false;
    }
    QList<int> starts(texts.size());
    int shift = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        starts[i] = source.marks.at(i) + shift;
        shift += filled->lengths.at(i) - 1;
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // From the end, so the positions before stay valid. Each text takes the format of the one it
    // replaces, which is its mark's.
    for (qsizetype i = texts.size() - 1; i >= 0; --i)
        putText(cursor, starts.at(i), filled->lengths.at(i), texts.at(i),
                source.unbreakable.value(i));
    cursor.endEditBlock();
    for (qsizetype i = 0; i < texts.size(); ++i)
        filled->lengths[i] = int(texts.at(i).size());
    filled->revision = document->revision();
    return true;
}

// A document handed in holding an earlier text, emptied and prepared as a new one.
void empty(QTextDocument *document)
{
    Filled::forget(document);
    if (document->isEmpty())
        return;
    document->clear();
    PrintMetrics::prepare(document);
}

// Equal but for the number of the object (table, frame) a format belongs to: objects are
// numbered in the order they were made, and the frames are compared on their own.
bool sameFormats(QTextFormat a, QTextFormat b)
{
    a.clearProperty(QTextFormat::ObjectIndex);
    b.clearProperty(QTextFormat::ObjectIndex);
    return a == b;
}

bool sameFrames(const QTextFrame *a, const QTextFrame *b)
{
    const QList<QTextFrame *> childrenA = a->childFrames();
    const QList<QTextFrame *> childrenB = b->childFrames();
    if (a->frameFormat() != b->frameFormat() || a->firstPosition() != b->firstPosition() ||
        a->lastPosition() != b->lastPosition() || childrenA.size() != childrenB.size()) {
        return false;
    }
    for (qsizetype i = 0; i < childrenA.size(); ++i) {
        if (!sameFrames(childrenA.at(i), childrenB.at(i)))
            return false;
    }
    return true;
}

// Text, blocks, runs and frames alike, each with its formats.
bool sameDocuments(const QTextDocument &a, const QTextDocument &b)
{
    if (a.characterCount() != b.characterCount() || a.blockCount() != b.blockCount() ||
        !sameFrames(a.rootFrame(), b.rootFrame())) {
        return false;
    }
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid() && y.isValid();
         x = x.next(), y = y.next()) {
        if (x.position() != y.position() || x.blockFormat() != y.blockFormat() ||
            !sameFormats(x.charFormat(), y.charFormat())) {
            return false;
        }
        auto i = x.begin();
        auto j = y.begin();
        for (; !i.atEnd() && !j.atEnd(); ++i, ++j) {
            const QTextFragment f = i.fragment();
            const QTextFragment g = j.fragment();
            if (f.position() != g.position() || f.text() != g.text() ||
                !sameFormats(f.charFormat(), g.charFormat())) {
                return false;
            }
        }
        if (!i.atEnd() || !j.atEnd())
            return false;
    }
    return a.toHtml() == b.toHtml();
}

// A markup seen for the first time is only remembered (null); the second time a template is
// made of it and checked against the HTML read as it is. Never freed: the documents of the
// templates may outlive the application.
QHash<QString, std::shared_ptr<Template>> &templates()
{
    thread_local auto *kept = new QHash<QString, std::shared_ptr<Template>>;
    return *kept;
}

// Reads the HTML into the document through the template of its masked markup, if it has one;
// `html` gives the HTML, made only where it is read as it is.
template<typename Html>
std::shared_ptr<SharedLayout> readMasked(const std::optional<Masked> &masked, const Html &html,
                                         QTextDocument *document, HtmlTemplates::Finish work,
                                         bool mapFonts)
{
    if (!masked) {
        empty(document);
        document->setHtml(html());
        finish(document, work, mapFonts);
        return nullptr;
    }

    // What the document and the work after reading bring count as part of the markup.
    const QString key = masked->markup + QChar(0) + document->defaultFont().key() + QChar(0) +
                        document->defaultStyleSheet() + QChar(0) +
                        QString::number(quintptr(work), 16) +
                        (mapFonts ? QStringLiteral("m") : QString());
    auto &kept = templates();
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kKept)
            kept.clear();
        kept.insert(key, nullptr);
        empty(document);
        document->setHtml(html());
        finish(document, work, mapFonts);
        return nullptr;
    }
    if (*it) {
        const Template &source = **it;
        if (source.usable) {
            if (!refill(document, source, masked->texts)) {
                empty(document);
                fill(document, source, masked->texts);
                Filled::remember(document, *it, masked->texts);
            }
            if (mapFonts)
                substituteDefaultFont(document);
            ++g_copies;
            return source.layout;
        }
        empty(document);
        document->setHtml(html());
        finish(document, work, mapFonts);
        return nullptr;
    }

    auto made = std::make_shared<Template>();
    *it = made;
    empty(document);
    QTextDocument read;
    prepareLike(&read, document);
    const QFont font = document->defaultFont();
    read.setHtml(masked->markup);
    finish(&read, work, mapFonts);
    const auto marks = markPositions(read, masked->texts.size());
    if (marks) {
        made->content = QTextDocumentFragment(&read);
        made->rootFormat = read.rootFrame()->frameFormat();
        made->firstBlockFormat = read.begin().blockFormat();
        made->firstCharFormat = read.begin().charFormat();
        made->marks = *marks;
        made->unbreakable = unbreakableMarks(masked->markup, read, *marks);
        fill(document, *made, masked->texts);
        if (mapFonts)
            substituteDefaultFont(document);
        // The copy must be the document the HTML gives, or the markup is always read as it is.
        QTextDocument reference;
        prepareLike(&reference, &read);
        reference.setDefaultFont(font);
        reference.setHtml(html());
        finish(&reference, work, mapFonts);
        made->usable = sameDocuments(*document, reference);
        if (made->usable) {
            Filled::remember(document, made, masked->texts);
            if (mapFonts)
                made->layout = std::make_shared<SharedLayout>();
            ++g_copies;
            return made->layout;
        }
    }
    document->setDefaultFont(font);
    document->setHtml(html());
    finish(document, work, mapFonts);
    return nullptr;
}

// The masked markup of the HTML that pieces and texts make, as mask() gives it, without the HTML
// being made: nothing when a text could be read otherwise in the whole HTML.
std::optional<Masked> maskFilled(const HtmlPieces &pieces, const QStringList &texts)
{
    if (!pieces.direct || texts.size() + 1 != pieces.markup.size())
        return std::nullopt;
    qsizetype size = pieces.size;
    for (const QString &text : texts)
        size += text.size();
    if (size > kLongest)
        return std::nullopt;
    Masked masked;
    masked.markup.reserve(pieces.size + texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        masked.markup += pieces.markup.at(i);
        // A "<" would open a tag in the HTML.
        if (texts.at(i).contains(u'<') || !appendText(masked, texts.at(i)))
            return std::nullopt;
    }
    masked.markup += pieces.markup.last();
    return masked;
}

} // namespace

std::shared_ptr<SharedLayout> HtmlTemplates::read(const QString &html, QTextDocument *document,
                                                  Finish work, bool mapFonts)
{
    std::optional<Masked> masked;
    if (html.size() <= kLongest)
        masked = mask(html);
    return readMasked(masked, [&html] { return html; }, document, work, mapFonts);
}

std::shared_ptr<const HtmlPieces> HtmlTemplates::pieces(const QStringList &markup)
{
    auto pieces = std::make_shared<HtmlPieces>();
    pieces->markup = markup.isEmpty() ? QStringList{QString()} : markup;
    bool direct = true;
    for (qsizetype i = 0; i < pieces->markup.size(); ++i) {
        const QString &piece = pieces->markup.at(i);
        pieces->size += piece.size();
        // Each text stands alone between two tags, and the pieces hold no text of their own
        // that would be masked: then the texts are masked one by one as in the whole HTML.
        const bool last = i + 1 == pieces->markup.size();
        if (i > 0 && !piece.startsWith(u'<') && !(last && piece.isEmpty()))
            direct = false;
        if (!last && !piece.isEmpty() && !piece.endsWith(u'>'))
            direct = false;
        const std::optional<Masked> masked = mask(piece);
        if (!masked || !masked->texts.isEmpty())
            direct = false;
    }
    pieces->direct = direct;
    return pieces;
}

QString HtmlTemplates::html(const HtmlPieces &pieces, const QStringList &texts)
{
    qsizetype size = pieces.size;
    for (const QString &text : texts)
        size += text.size();
    QString html;
    html.reserve(size);
    for (qsizetype i = 0; i < pieces.markup.size(); ++i) {
        html += pieces.markup.at(i);
        if (i < texts.size())
            html += texts.at(i);
    }
    return html;
}

QString PiecedHtml::html() const
{
    return pieces ? HtmlTemplates::html(*pieces, texts) : QString();
}

std::shared_ptr<SharedLayout> HtmlTemplates::read(const HtmlPieces &pieces,
                                                  const QStringList &texts,
                                                  QTextDocument *document, Finish work,
                                                  bool mapFonts)
{
    const std::optional<Masked> masked = maskFilled(pieces, texts);
    if (!masked)
        return read(html(pieces, texts), document, work, mapFonts);
    return readMasked(masked, [&] { return html(pieces, texts); }, document, work, mapFonts);
}

qsizetype HtmlTemplates::copiesMade()
{
    return g_copies;
}
