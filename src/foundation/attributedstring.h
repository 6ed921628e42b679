#pragma once

#include <QFont>
#include <QTextDocument>
#include <memory>

// Helpers for styled text held in a QTextDocument (usually read from HTML).
namespace AttributedString {

// A copy of `document` in which every run of text has the family of `font`, while keeping its
// own point size and traits (bold, italic, …) and every other attribute; only the family of
// `font` is used. The document itself is left unchanged.
std::unique_ptr<QTextDocument> attributedStringByReplacingFont(const QTextDocument &document,
                                                               const QFont &font);

// The same change made in the document itself.
void replaceFontFamily(QTextDocument *document, const QString &family);

} // namespace AttributedString
