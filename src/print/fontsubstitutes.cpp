#include "print/fontsubstitutes.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace {

enum class Kind { Sans, Serif, Mono };

struct Entry
{
    const char *name; // lower case, without blanks
    Kind kind;
};

// Mac names of the layouts and the generic CSS names, each to the kind of face standing in.
constexpr Entry kTable[] = {
    {"helveticaneue", Kind::Sans},
    {"helvetica", Kind::Sans},
    {"arial", Kind::Sans},
    {"lucidagrande", Kind::Sans},
    {"geneva", Kind::Sans},
    {"verdana", Kind::Sans},
    {".applesystemuifont", Kind::Sans},
    {"systemfont", Kind::Sans},
    {"sans-serif", Kind::Sans},
    {"times", Kind::Serif},
    {"timesnewroman", Kind::Serif},
    {"georgia", Kind::Serif},
    {"serif", Kind::Serif},
    {"courier", Kind::Mono},
    {"couriernew", Kind::Mono},
    {"menlo", Kind::Mono},
    {"monaco", Kind::Mono},
    {"monospace", Kind::Mono},
};

QStringList familiesOf(Kind kind)
{
    switch (kind) {
    case Kind::Sans:
        return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    case Kind::Serif:
        return {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")};
    case Kind::Mono:
        return {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")};
    }
    return {};
}

// Brings the name to the spelling of the table, so "'Lucida Grande'" becomes "lucidagrande".
// Hyphens stay, which is why "sans-serif" is found but "helveticaneue-light" is not; resolve()
// handles the latter.
std::optional<Kind> kindOf(const QString &name)
{
    QString key = name.trimmed().toLower();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('\''));
    key.remove(QLatin1Char('"'));
    for (const Entry &entry : kTable) {
        if (key == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

// What a family name of the layouts resolves to: the stand-in families and the face its
// PostScript style suffix names ("-Light", "-BoldItalic" …).
struct Resolved
{
    QStringList families;
    std::optional<QFont::Weight> weight;
    bool italic = false;
};

std::optional<Resolved> resolve(const QString &name)
{
    // The whole name goes first, because "sans-serif" holds a dash that starts no style suffix.
    if (auto kind = kindOf(name))
        return Resolved{familiesOf(*kind), std::nullopt, false};

    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // Covers both a name without a dash (-1) and one that starts with its only dash, which would
    // leave no family.
    if (dash <= 0)
        return std::nullopt;
    auto kind = kindOf(name.left(dash));
    if (!kind)
        return std::nullopt;

    Resolved resolved{familiesOf(*kind), std::nullopt, false};
    QString style = name.mid(dash + 1).toLower();
    // The slant is cut out so that the rest can match a weight exactly: "bolditalic" sets italic
    // and leaves "bold", while "italic" leaves nothing and so no weight.
    for (const char *slant : {"italic", "oblique"}) {
        if (style.contains(QLatin1String(slant))) {
            resolved.italic = true;
            style.remove(QLatin1String(slant));
        }
    }
    static const std::pair<const char *, QFont::Weight> weights[] = {
        {"ultralight", QFont::ExtraLight},
        {"extralight", QFont::ExtraLight},
        {"thin", QFont::Thin},
        {"light", QFont::Light},
        {"regular", QFont::Normal},
        {"roman", QFont::Normal},
        {"medium", QFont::Medium},
        {"semibold", QFont::DemiBold},
        {"demibold", QFont::DemiBold},
        {"condensedbold", QFont::Bold},
        {"bold", QFont::Bold},
        {"heavy", QFont::Black},
        {"black", QFont::Black},
    };
    for (const auto &[word, weight] : weights) {
        if (style == QLatin1String(word)) {
            resolved.weight = weight;
            break;
        }
    }
    return resolved;
}

// Maps every family of a list; names outside the table stay where they are.
std::optional<Resolved> resolveListUncached(const QStringList &names)
{
    // The first name found in the table decides weight and slant for the whole list. For example,
    // "HelveticaNeue-Light", "Foo", "Arial-Bold" gives Liberation Sans, DejaVu Sans, Foo with the
    // light weight; Arial adds no family twice.
    std::optional<Resolved> first;
    QStringList out;
    for (const QString &name : names) {
        if (auto resolved = resolve(name)) {
            if (!first)
                first = resolved;
            for (const QString &family : resolved->families) {
                if (!out.contains(family))
                    out << family;
            }
        } else if (!out.contains(name)) {
            out << name;
        }
    }
    // Without a mapped name there is no result, which tells callers to leave their font or format
    // alone.
    if (!first)
        return std::nullopt;
    first->families = out;
    return first;
}

// A report names the same few families in thousands of runs: each list is resolved once.
std::optional<Resolved> resolveList(const QStringList &names)
{
    // One cache per thread needs no lock. Lists without a substitute are kept too, as empty
    // results, so they are not searched again.
    thread_local QHash<QStringList, std::optional<Resolved>> cache;
    auto it = cache.constFind(names);
    if (it == cache.cend())
        it = cache.insert(names, resolveListUncached(names));
    return *it;
}

// The single-family property counts only when the family list is empty.
QStringList familiesOfFormat(const QTextCharFormat &format)
{
    QStringList names = format.fontFamilies().toStringList();
    if (names.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        names << format.stringProperty(QTextFormat::FontFamily);
    return names;
}

} // namespace

QStringList FontSubstitutes::families(const QString &family)
{
    if (auto resolved = resolve(family))
        return resolved->families;
    return {};
}

QFont FontSubstitutes::font(const QString &family, qreal pointSize)
{
    QFont result;
    result.setFamilies({family});
    // A size of zero or less keeps the default size of QFont.
    if (pointSize > 0)
        result.setPointSizeF(pointSize);
    if (auto resolved = resolve(family)) {
        result.setFamilies(resolved->families);
        if (resolved->weight)
            result.setWeight(*resolved->weight);
        if (resolved->italic)
            result.setItalic(true);
    }
    return result;
}

QFont FontSubstitutes::systemFont(qreal pointSize)
{
    return font(QStringLiteral("Lucida Grande"), pointSize);
}

// Only the families are taken over; a weight or slant found in a style suffix is not applied here.
QFont FontSubstitutes::substitute(const QFont &font)
{
    QFont result = font;
    if (auto resolved = resolveList(font.families()))
        result.setFamilies(resolved->families);
    return result;
}

void FontSubstitutes::apply(QTextCharFormat &format)
{
    const auto resolved = resolveList(familiesOfFormat(format));
    if (!resolved)
        return;
    // One property only: with both set, which of them wins depends on property order.
    format.clearProperty(QTextFormat::FontFamily);
    format.setFontFamilies(resolved->families);
    // Any weight present counts as the format's own, even a normal one.
    if (resolved->weight && !format.hasProperty(QTextFormat::FontWeight))
        format.setFontWeight(*resolved->weight);
    if (resolved->italic && !format.hasProperty(QTextFormat::FontItalic))
        format.setFontItalic(true);
}

void FontSubstitutes::apply(QTextDocument *document)
{
    if (!document)
        return;
    // Setting the font, even an equal one, makes the document lay itself out again.
    const QFont font = substitute(document->defaultFont());
    if (font != document->defaultFont())
        document->setDefaultFont(font);

    // Runs share their formats: each format is mapped once, by its index in the document.
    const QList<QTextFormat> formats = document->allFormats();
    // An empty value marks a format already looked at that needs no change, as opposed to an index
    // not seen yet.
    QHash<int, std::optional<QTextCharFormat>> mapped;
    auto mappedFormat = [&mapped, &formats](int index) {
        auto it = mapped.constFind(index);
        if (it == mapped.cend()) {
            const QTextCharFormat format = formats.value(index).toCharFormat();
            QTextCharFormat changed = format;
            apply(changed);
            it = mapped.insert(index, changed == format ? std::nullopt
                                                        : std::optional<QTextCharFormat>(changed));
        }
        return *it;
    };

    struct Change
    {
        int start;
        int length;
        QTextCharFormat format;
    };
    // Changes are gathered before any is made, since setting formats can split or join the runs
    // being walked. The positions stay valid because formatting neither adds nor removes
    // characters.
    std::vector<Change> runs;
    std::vector<std::pair<int, QTextCharFormat>> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // An empty block has no runs, so its font is reached only through the block's character
        // format.
        if (auto format = mappedFormat(block.charFormatIndex()))
            blocks.emplace_back(block.position(), *format);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (auto format = mappedFormat(fragment.charFormatIndex()))
                runs.push_back({fragment.position(), fragment.length(), *format});
        }
    }

    if (blocks.empty() && runs.empty())
        return;
    QTextCursor cursor(document);
    // One edit block makes all changes a single undo step and holds back layout until the end.
    cursor.beginEditBlock();
    for (const auto &[position, format] : blocks) {
        cursor.setPosition(position);
        cursor.setBlockCharFormat(format);
    }
    for (const Change &change : runs) {
        cursor.setPosition(change.start);
        cursor.setPosition(change.start + change.length, QTextCursor::KeepAnchor);
        // The format is replaced, not merged: it is a full copy of the run's own, so other
        // properties survive, and a merge could not remove the cleared single-family property.
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
}
