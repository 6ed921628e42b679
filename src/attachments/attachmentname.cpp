#include "attachments/attachmentname.h"

#include <QDateTime>
#include <QDir>
#include <QTextBoundaryFinder>

namespace {

std::function<qint64()> &clockFunction()
{
    static std::function<qint64()> clock;
    return clock;
}

// Room kept for "_<number>" so a numbered name fits as well as the first one.
constexpr int numberReserve = 8;

// Removes what would open a subfolder and makes the name one line of valid text: a control
// character (a line break typed into a receipt number) and a byte the file name's encoding could
// not read (shown as U+FFFD) become "_".
QString withoutSeparators(QString text)
{
    text.remove(QLatin1Char('/'));
    text.remove(QChar(0));
    for (QChar &c : text) {
        if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('_');
    }
    return text;
}

// The last path component of a file or folder path ("/a/Belege/" gives "Belege").
QString lastComponent(const QString &path)
{
    QString cleaned = QDir::cleanPath(path);
    const qsizetype slash = cleaned.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? cleaned : cleaned.mid(slash + 1);
}

// Splits at the last dot: base and extension; `hasDot` tells whether there was one.
void splitName(const QString &name, QString *base, QString *extension, bool *hasDot)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    *hasDot = dot >= 0;
    *base = dot < 0 ? name : name.left(dot);
    *extension = dot < 0 ? QString() : name.mid(dot + 1);
}

int utf8Size(const QString &text)
{
    return int(text.toUtf8().size());
}

// Removes the last whole character (grapheme), so a cut never splits a letter from its accent.
void dropLastCharacter(QString *text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *text);
    finder.toEnd();
    const qsizetype previous = finder.toPreviousBoundary();
    text->truncate(previous < 0 ? 0 : previous);
}

} // namespace

qint64 AttachmentName::currentSeconds()
{
    const auto &clock = clockFunction();
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

void AttachmentName::setClock(std::function<qint64()> clock)
{
    clockFunction() = std::move(clock);
}

AttachmentName AttachmentName::forEntry(const QString &receiptNumber, const QString &sourcePath,
                                        qint64 seconds)
{
    AttachmentName name;
    name.m_form = Form::Entry;
    // The form follows the receipt as stored: one of slashes only still takes the long form.
    name.m_hasReceipt = !receiptNumber.isEmpty();
    name.m_receipt = withoutSeparators(receiptNumber);
    bool hasDot = false;
    splitName(lastComponent(sourcePath), &name.m_base, &name.m_extension, &hasDot);
    name.m_base = withoutSeparators(name.m_base);
    name.m_extension = withoutSeparators(name.m_extension);
    name.m_seconds = seconds;
    return name;
}

AttachmentName AttachmentName::forInvoice(const QString &invoiceNumber, qint64 seconds)
{
    AttachmentName name;
    name.m_form = Form::Entry;
    name.m_base = withoutSeparators(invoiceNumber);
    name.m_extension = QStringLiteral("pdf");
    name.m_seconds = seconds;
    return name;
}

AttachmentName AttachmentName::forList(const QString &sourcePath, qint64 seconds)
{
    AttachmentName name;
    name.m_form = Form::List;
    splitName(withoutSeparators(lastComponent(sourcePath)), &name.m_base, &name.m_extension,
              &name.m_hasDot);
    if (name.m_extension.isEmpty())
        name.m_hasDot = false;
    name.m_seconds = seconds;
    return name;
}

QString AttachmentName::fileName(int number) const
{
    QString receipt = m_receipt;
    QString base = m_base;
    QString extension = m_extension;
    const QString seconds = QString::number(m_seconds);
    const QString suffix = number > 1 ? QStringLiteral("_%1").arg(number) : QString();

    auto compose = [&](const QString &numberText) {
        QString name;
        if (m_form == Form::List) {
            name = seconds + QLatin1Char('_') + base + numberText;
            if (m_hasDot && !extension.isEmpty())
                name += QLatin1Char('.') + extension;
        } else {
            if (m_hasReceipt)
                name = receipt + QLatin1Char('_');
            // Without an extension no dot: a name ending in "." is refused or mangled by other
            // file systems and programs.
            name += base + QLatin1Char('_') + seconds + numberText;
            if (!extension.isEmpty())
                name += QLatin1Char('.') + extension;
        }
        return name;
    };

    // Cut the longer of receipt and base first; the extension only when nothing else is left.
    while (utf8Size(compose(QString())) > maxBytes - numberReserve) {
        if (!receipt.isEmpty() && utf8Size(receipt) >= utf8Size(base))
            dropLastCharacter(&receipt);
        else if (!base.isEmpty())
            dropLastCharacter(&base);
        else if (!extension.isEmpty())
            dropLastCharacter(&extension);
        else
            break;
    }

    QString name = compose(suffix);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}
