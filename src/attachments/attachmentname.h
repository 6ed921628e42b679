#pragma once

#include <QString>

#include <functional>

// The name a file gets in the documents folder. Every file the program writes there is named by
// one of these forms, so that stored files sort by receipt and never reach outside the folder:
//   entry with receipt number  <receipt>_<base>_<seconds>.<ext>
//   entry without one          <base>_<seconds>.<ext>      (also the downloaded invoice PDFs)
//   period, year or scan       <seconds>_<full name>
// The receipt (all "/" and NUL removed, as the name parts) picks the first form when it is not
// empty as stored. A name never starts with "." (it would be hidden, and the store's temporary
// names are), and it is cut to whole characters to stay within 255 bytes, with room for the
// "_2", "_3" … that the store puts before the extension when a name is taken.
class AttachmentName
{
public:
    // The current second, from the clock set by setClock() (the system's when none is set).
    static qint64 currentSeconds();
    // Sets the clock every name reads; an empty function returns to the system clock.
    static void setClock(std::function<qint64()> clock);

    // The entry forms; `sourcePath` is the file or folder to be copied.
    static AttachmentName forEntry(const QString &receiptNumber, const QString &sourcePath,
                                   qint64 seconds = currentSeconds());
    // A downloaded invoice PDF: the entry form without receipt, base = the invoice number.
    static AttachmentName forInvoice(const QString &invoiceNumber,
                                     qint64 seconds = currentSeconds());
    // The form of period and year attachments and of scans.
    static AttachmentName forList(const QString &sourcePath, qint64 seconds = currentSeconds());

    // The file name; `number` above 1 adds "_<number>" before the extension.
    QString fileName(int number = 1) const;

    // Longest name in bytes the file systems take.
    static constexpr int maxBytes = 255;

private:
    enum class Form { Entry, List };

    Form m_form = Form::Entry;
    bool m_hasReceipt = false;
    QString m_receipt;
    QString m_base;
    QString m_extension;
    bool m_hasDot = true; // the list form keeps the source's own name, which may have no dot
    qint64 m_seconds = 0;
};
