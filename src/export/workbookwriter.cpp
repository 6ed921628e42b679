#include "export/workbookwriter.h"

#include "export/localetexts.h"
#include "export/entryvalues.h"
#include "foundation/centsum.h"
#include "platform/checkedwrite.h"
#include "platform/fileerrors.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <xlsxwriter.h>

namespace {

// The library writes numbers with the C library's printf, which follows the process locale (a
// decimal comma on a German desktop would break the file): the writing thread uses the C
// locale's numbers while a workbook is written.
class CNumericLocale
{
public:
    CNumericLocale()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
        , m_previous(m_c ? uselocale(m_c) : nullptr)
    {}
    ~CNumericLocale()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

// Cuts a text to the longest a cell holds, counted in characters as the library counts them,
// never inside a surrogate pair.
QByteArray cellText(const QString &text)
{
    if (text.size() <= WorkbookWriter::maxCellText)
        return text.toUtf8();
    int characters = 0;
    qsizetype i = 0;
    while (i < text.size() && characters < WorkbookWriter::maxCellText) {
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ? 2
            : 1;
        ++characters;
    }
    return text.left(i).toUtf8();
}

struct Formats
{
    lxw_format *title = nullptr;
    lxw_format *head = nullptr;
    lxw_format *text = nullptr;
    lxw_format *smallLabel = nullptr;
    lxw_format *smallBoldLabel = nullptr;
    lxw_format *amount = nullptr;
    lxw_format *smallAmount = nullptr;
    lxw_format *boldAmount = nullptr;
    lxw_format *smallBoldAmount = nullptr;
};

lxw_format *makeFormat(lxw_workbook *book, double fontSize, bool bold)
{
    lxw_format *format = workbook_add_format(book);
    if (!format)
        return nullptr;
    if (fontSize > 0) {
        format_set_font_name(format, "Arial");
        format_set_font_size(format, fontSize);
        if (bold)
            format_set_bold(format);
    }
    return format;
}

bool makeFormats(lxw_workbook *book, Formats &f)
{
    f.title = makeFormat(book, 11, true);
    f.head = makeFormat(book, 11, true);
    f.text = makeFormat(book, 11, false);
    f.smallLabel = makeFormat(book, 9, false);
    f.smallBoldLabel = makeFormat(book, 9, true);
    f.amount = makeFormat(book, 0, false); // the book's default font
    f.smallAmount = makeFormat(book, 9, false);
    f.boldAmount = makeFormat(book, 11, true);
    f.smallBoldAmount = makeFormat(book, 9, true);
    for (lxw_format *format : {f.title, f.head, f.text, f.smallLabel, f.smallBoldLabel, f.amount,
                               f.smallAmount, f.boldAmount, f.smallBoldAmount}) {
        if (!format)
            return false;
    }
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_pattern(f.head, LXW_PATTERN_SOLID);
    format_set_fg_color(f.head, 0xC0C0C0);
    for (lxw_format *format : {f.text, f.smallLabel, f.smallBoldLabel})
        format_set_left(format, LXW_BORDER_THIN);
    for (lxw_format *format : {f.amount, f.smallAmount, f.boldAmount, f.smallBoldAmount}) {
        format_set_left(format, LXW_BORDER_THIN);
        format_set_right(format, LXW_BORDER_THIN);
        format_set_num_format_index(format, 40);
    }
    return true;
}

// Remembers the first failure of the library's calls.
class Cells
{
public:
    explicit Cells(lxw_worksheet *sheet)
        : m_sheet(sheet)
    {}
    void text(int row, int column, const QString &value, lxw_format *format)
    {
        check(worksheet_write_string(m_sheet, row, column, cellText(value).constData(), format));
    }
    void number(int row, int column, double value, lxw_format *format)
    {
        check(worksheet_write_number(m_sheet, row, column, value, format));
    }
    void formula(int row, int column, const QString &formula, double value, lxw_format *format)
    {
        check(worksheet_write_formula_num(m_sheet, row, column, formula.toLatin1().constData(),
                                          format, value));
    }
    lxw_error error() const { return m_error; }

private:
    void check(lxw_error error)
    {
        if (m_error == LXW_NO_ERROR)
            m_error = error;
    }
    lxw_worksheet *m_sheet;
    lxw_error m_error = LXW_NO_ERROR;
};

QString failure(const QString &path, const QString &reason)
{
    return QObject::tr("Die Datei „%1“ konnte nicht geschrieben werden (%2).")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Copies the finished workbook to `path` as a whole: the file there is replaced only when the
// copy is complete and on the disk. Returns the German reason of a failure, or nothing.
QString copyIntoPlace(const QString &from, const QString &path)
{
    return CheckedWrite::copy(from, path).error;
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString &sheetName, const QString &title,
                               QList<ItemPtr> entries, bool openSums, const QLocale &locale)
    : m_sheetName(sanitizedSheetName(sheetName))
    , m_title(title)
    , m_entries(std::move(entries))
    , m_openSums(openSums)
    , m_locale(locale)
{
}

QString WorkbookWriter::sanitizedSheetName(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            result += QLatin1Char('_');
        else
            result += c;
    }
    while (result.startsWith(QLatin1Char('\'')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('\'')))
        result.chop(1);
    if (result.size() > 31) {
        const bool splitsPair = result.at(30).isHighSurrogate();
        result.truncate(splitsPair ? 30 : 31);
        while (result.endsWith(QLatin1Char('\'')))
            result.chop(1);
    }
    return result.isEmpty() ? QStringLiteral("Abrechnung") : result;
}

QString WorkbookWriter::write(const QString &path, const std::function<bool()> &stopped) const
{
    // Once stopped, stopped for good: the rows already written are thrown away.
    bool halted = false;
    const auto stop = [&stopped, &halted] { return halted = halted || (stopped && stopped()); };
    QString tempPath;
    {
        // The library writes by name: the workbook is made in the program's own folder and
        // copied into place at the end, so a killed export leaves nothing beside the user's
        // files (and the next start removes it from there).
        const QString own = Paths::applicationSupportFolder();
        QDir().mkpath(own);
        QTemporaryFile temp(QDir(own).filePath(QStringLiteral(".kolvar-export-XXXXXX")));
        temp.setAutoRemove(false);
        if (!temp.open())
            return failure(path, FileErrors::reason(temp));
        tempPath = temp.fileName();
    }
    const auto removeTemp = [&tempPath] { QFile::remove(tempPath); };

    CNumericLocale cNumbers;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray encodedTemp = QFile::encodeName(tempPath);
    lxw_workbook *book = workbook_new_opt(encodedTemp.constData(), &options);
    if (!book) {
        removeTemp();
        return failure(path, FileErrors::reason(ENOMEM, path));
    }

    lxw_error error = LXW_NO_ERROR;
    Formats f;
    lxw_worksheet *sheet = nullptr;
    if (!makeFormats(book, f))
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    else if (!(sheet = workbook_add_worksheet(book, m_sheetName.toUtf8().constData())))
        error = LXW_ERROR_SHEETNAME_ALREADY_USED;

    if (error == LXW_NO_ERROR) {
        Cells cells(sheet);
        cells.text(2, 1, m_title, f.title);
        static const char *const heads[] = {"Datum",   "Beleg",   "Bezeichnung", "Nummer",
                                            "Kategorie", "Konto", "Kontobezeichnung",
                                            "Steuersatz", "Summe", "(netto)",   "Kommentar"};
        for (int column = 1; column <= 11; ++column)
            cells.text(4, column, QString::fromUtf8(heads[column - 1]), f.head);

        LocaleTexts texts(m_locale);
        int row = 4;
        // Amounts go in as they are shown, to the cent, and the sums add those cents: a sum never
        // differs from the column above it.
        CentSum sumWith;
        CentSum sumWithout;
        CentSum openWith;
        CentSum openWithout;
        for (const ItemPtr &itemPtr : m_entries) {
            if ((row & 1023) == 0 && stop())
                break;
            const EntryValues e(*itemPtr);
            ++row;
            QString title = e.text(EntryValues::Title);
            if (e.flag(EntryValues::UnpaidBool))
                title = QStringLiteral("(Offener Posten) ") + title;
            const double with = CentSum::rounded(e.number(EntryValues::FinalAmountWith));
            const double without = CentSum::rounded(e.number(EntryValues::FinalAmountWithout));
            cells.text(row, 1, texts.shortDate(e.value(EntryValues::Date)), f.text);
            cells.text(row, 2, e.text(EntryValues::Misc1), f.text);
            cells.text(row, 3, title, f.text);
            cells.text(row, 4, e.text(EntryValues::Number), f.text);
            cells.text(row, 5, e.text(EntryValues::Group), f.text);
            cells.text(row, 6, e.text(EntryValues::AccountNumber), f.text);
            cells.text(row, 7, e.text(EntryValues::Account), f.text);
            cells.number(row, 8,
                         e.flag(EntryValues::TaxBool) ? e.number(EntryValues::TaxPercent) : 0.0,
                         f.amount);
            cells.number(row, 9, with, f.amount);
            cells.number(row, 10, without, f.amount);
            cells.text(row, 11, e.text(EntryValues::Comment), f.text);
            sumWith.add(with);
            sumWithout.add(without);
            openWith.add(e.number(EntryValues::OpenWith));
            openWithout.add(e.number(EntryValues::OpenWithout));
        }
        const QString last = QString::number(row + 1);
        cells.text(row + 2, 8, QStringLiteral("Saldo mit Steuern:"), f.text);
        cells.formula(row + 2, 9, QStringLiteral("=SUM(J5:J") + last + QLatin1Char(')'),
                      sumWith.value(), f.amount);
        cells.text(row + 3, 9, QStringLiteral("Saldo ohne Steuern:"), f.title);
        cells.formula(row + 3, 10, QStringLiteral("=SUM(K5:K") + last + QLatin1Char(')'),
                      sumWithout.value(), f.boldAmount);
        if (m_openSums) {
            cells.text(row + 5, 8, QStringLiteral("davon offen:"), f.smallLabel);
            cells.number(row + 5, 9, openWith.value(), f.smallAmount);
            cells.text(row + 6, 9, QStringLiteral("davon offen:"), f.smallBoldLabel);
            cells.number(row + 6, 10, openWithout.value(), f.smallBoldAmount);
        }
        error = cells.error();
    }

    // The book is closed (and freed) in every case; its own result counts only when all cells
    // went in.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        // The library's own words are English; what it met is the file system's errno or nothing.
        const int met = errno != 0 ? errno : EIO;
        removeTemp();
        return failure(path, FileErrors::reason(met, path));
    }
    if (stop()) {
        removeTemp();
        return QString();
    }
    const QString reason = copyIntoPlace(tempPath, path);
    removeTemp();
    return reason.isEmpty() ? QString() : failure(path, reason);
}
