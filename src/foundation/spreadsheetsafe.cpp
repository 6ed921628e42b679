#include "foundation/spreadsheetsafe.h"

namespace SpreadsheetSafe {
namespace {

bool isFormulaSign(char16_t u)
{
    switch (u) {
    case u'=': case u'+': case u'-': case u'@': case u'\t': case u'\r':
        return true;
    default:
        return false;
    }
}

} // namespace

bool needsGuard(QStringView text)
{
    return !text.isEmpty() && isFormulaSign(text.front().unicode());
}

void appendCell(QString &out, QStringView text, Encodings::Encoding encoding, Cleaning clean)
{
    const qsizetype start = out.size();
    if (clean)
        clean(out, text, encoding);
    else
        out.append(text);
    if (out.size() == start)
        return; // nothing a spreadsheet could run
    // The first character as the file's bytes give it back: what the encoding lacks is written
    // as "?".
    const char16_t first = out.at(start).unicode();
    if (needsGuard(text) || isFormulaSign(Encodings::holds(first, encoding) ? first : u'?'))
        out.insert(start, QLatin1Char('\''));
}

QString cell(QStringView text, Encodings::Encoding encoding, Cleaning clean)
{
    QString out;
    out.reserve(text.size() + 1);
    appendCell(out, text, encoding, clean);
    return out;
}

} // namespace SpreadsheetSafe
