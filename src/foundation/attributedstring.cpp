#include "foundation/attributedstring.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QVector>

namespace AttributedString {
namespace {

QTextCharFormat withFamily(QTextCharFormat format, const QString &family)
{
    format.setFontFamilies(QStringList{family});
    // A face name belongs to the old family; the weight and slant pick the new face.
    format.clearProperty(QTextFormat::FontStyleName);
    return format;
}

struct Run
{
    int position;
    int length;
    QTextCharFormat format;
};

} // namespace

std::unique_ptr<QTextDocument> attributedStringByReplacingFont(const QTextDocument &document,
                                                               const QFont &font)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    replaceFontFamily(copy.get(), font.family());
    return copy;
}

void replaceFontFamily(QTextDocument *document, const QString &family)
{
    // Collected first: changing formats may merge fragments under a running iterator.
    QVector<Run> runs;
    QVector<QTextBlock> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        blocks.append(block);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Run &run : runs) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(withFamily(run.format, family));
    }
    // The block's own character format sizes empty lines and list markers.
    for (const QTextBlock &block : blocks) {
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(withFamily(block.charFormat(), family));
    }
    cursor.endEditBlock();
}

} // namespace AttributedString
