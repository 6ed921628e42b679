/*
 * Checks what the attachment panel shows for a path: size and date texts, the descriptive fields
 * and the preview image. Most tests call the formatting and rendering functions directly; two
 * drive AttachmentPanelState and follow its previewChanged signal, which carries the path and the
 * image. These two first set the documents folder, because the panel treats files outside it
 * differently, and reset the settings at the end. All files are generated in one directory that
 * lasts for the whole run, so weg.pdf, which stands for a file that is gone, must not be created
 * by any test.
 */
#include "app/storagepaths.h"
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentinfo.h"
#include "attachments/attachmentpreview.h"
#include "platform/settings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An A4 page with a line of text.
QString makePdf(const QString &path)
{
    // At the writer's default 1200 dots per inch, 500 units are about one centimetre, which keeps
    // the text off the pixels preview() samples at the page's edges.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.drawText(QPointF(500, 500), QStringLiteral("Rechnung"));
    // Ending the painter completes the document, so the path can be opened as soon as this
    // returns.
    painter.end();
    return path;
}

// A JPEG stored lying on its side (200 × 100, left half red, right half blue) whose EXIF
// orientation 6 says to turn it a quarter clockwise: upright it is 100 × 200, red on top.
QString makeTurnedJpeg(const QString &path)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is gone at the end of the statement, so the image is free to be
    // encoded below.
    QPainter(&image).fillRect(0, 0, 100, 100, Qt::red);
    QByteArray jpeg;
    {
        // Writes into jpeg, so its scope ends before the EXIF segment is inserted into the same
        // bytes.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // High quality keeps red and blue close to pure, as the colour limits in preview() expect.
        writer.setQuality(95);
        writer.write(image);
    }
    // APP1 "Exif": a little-endian TIFF header and one IFD entry, Orientation (0x0112) = 6.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // Starts at offset 8, where the header just written points. The lengths are given explicitly
    // because the data contains zero bytes, at which a plain C string would end.
    tiff += QByteArray("\x01\0", 2);                              // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12); // tag, SHORT, 1, value 6
    tiff += QByteArray("\0\0\0\0", 4);                            // no next IFD
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length is big-endian although the TIFF part is little-endian. It counts its own
    // two bytes but not the marker: 32 bytes of EXIF data give 34.
    const quint16 length = qToBigEndian<quint16>(quint16(exif.size() + 2));
    segment += QByteArray(reinterpret_cast<const char *>(&length), 2) + exif;
    // Position 2 is right behind the two-byte start marker, ahead of all other segments.
    jpeg.insert(2, segment);
    writeFile(path, jpeg);
    return path;
}

} // namespace

class TestAttachmentInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void sizeText_data();
    void sizeText();
    void dateText();
    void infoOfAFile();
    void missingAndEmptyStatesEmptyEveryField();
    void preview_data();
    void preview();
    void latePreviewOfAFormerFileIsDropped();

private:
    // Shared by all tests and data rows, so a file made by one is still there for the next.
    QTemporaryDir m_dir;
};

void TestAttachmentInfo::initTestCase()
{
    // A failure here keeps Qt Test from running the other test functions, which all could not
    // write their files.
    QVERIFY(m_dir.isValid());
}

// The rows pin down the format: steps of 1024, a decimal comma, and one decimal place that is left
// out when the fraction is below a tenth.
void TestAttachmentInfo::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 bytes";
    QTest::newRow("512") << qint64(512) << "512 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("1536") << qint64(1536) << "1,5 KB";
    // 1100000 / 1048576 is about 1.049; the fraction is below a tenth, so no decimal is shown.
    QTest::newRow("fraction below a tenth") << qint64(1100000) << "1 MB";
    // 1048535 / 1024 is about 1023.96. The fraction keeps its decimal and rounds up to 1024,0, but
    // the unit stays KB.
    QTest::newRow("rounded up to 1024,0") << qint64(1048535) << "1024,0 KB";
    QTest::newRow("3 GB") << qint64(3221225472) << "3 GB";
    // Starting with a qint64 makes the whole product 64 bits wide, and 1023 times 2 to the 50th
    // fits. The text has no separator after the thousands.
    QTest::newRow("no grouping") << qint64(1023) * 1024 * 1024 * 1024 * 1024 * 1024 << "1023 PB";
}

void TestAttachmentInfo::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AttachmentInfo::sizeText(bytes), text);
}

void TestAttachmentInfo::dateText()
{
    const QDateTime time(QDate(2015, 7, 7), QTime(14, 5, 9));
    // The day has no leading zero, while minutes and seconds do.
    QCOMPARE(AttachmentInfo::dateText(time), QStringLiteral("7. Juli 2015 14:05:09"));
    // An invalid time gives an empty text, which the creation field relies on where no creation
    // time is known.
    QCOMPARE(AttachmentInfo::dateText(QDateTime()), QString());
}

void TestAttachmentInfo::infoOfAFile()
{
    const QString path =
        makePdf(m_dir.filePath(QStringLiteral("RE201507_Rechnung_1436000000.pdf")));
    const AttachmentInfo info = AttachmentInfo::forPath(path);
    QCOMPARE(info.state, AttachmentInfo::State::Present);
    QCOMPARE(info.title, QStringLiteral("RE201507_Rechnung_1436000000"));
    // The wording comes from the system and may differ, so the test asks for some description
    // rather than a certain one.
    QVERIFY(!info.kind.isEmpty());
    QVERIFY(info.kind != QLatin1String("application/pdf")); // the description, not the type
    QCOMPARE(info.size, AttachmentInfo::sizeText(QFileInfo(path).size()));
    QCOMPARE(info.modification, AttachmentInfo::dateText(QFileInfo(path).lastModified()));
    // A file system without creation times leaves the field empty, never another file's date.
    QCOMPARE(info.creation, AttachmentInfo::dateText(QFileInfo(path).birthTime()));
}

// Moves one panel through present, outside, missing and empty, so that values left over from an
// earlier state would be noticed.
void TestAttachmentInfo::missingAndEmptyStatesEmptyEveryField()
{
    const QString present = makePdf(m_dir.filePath(QStringLiteral("da.pdf")));
    Settings::resetShared(m_dir.filePath(QStringLiteral("Kolvar.conf")));
    // The test directory itself is the documents folder, so files made in it count as inside.
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.path());
    AttachmentPanelState panel(256);
    QSignalSpy previews(&panel, &AttachmentPanelState::previewChanged);

    panel.show(present);
    // Makes sure there is something to clear before the next steps check that it is gone.
    QVERIFY(!panel.info().size.isEmpty());
    // A file outside the documents folders shows nothing of itself beside the state picture.
    panel.show(QStringLiteral("/etc/passwd"));
    QCOMPARE(panel.info().state, AttachmentInfo::State::Outside);
    QCOMPARE(panel.info().title, QStringLiteral("Datei nicht im Ordner für Dateien"));
    // Joined, the four fields need one comparison: the result is empty exactly when each of them
    // is.
    QCOMPARE(panel.info().kind + panel.info().size + panel.info().creation +
                 panel.info().modification,
             QString());
    // Read without waiting, so the state picture has to be there when show() returns.
    QCOMPARE(previews.last().at(1).value<QImage>(), attachmentStateImage(QStringLiteral("No")));
    panel.show(m_dir.filePath(QStringLiteral("weg.pdf")));
    QCOMPARE(panel.info().state, AttachmentInfo::State::Missing);
    QCOMPARE(panel.info().title, QStringLiteral("Datei nicht mehr vorhanden"));
    QCOMPARE(panel.info().kind + panel.info().size + panel.info().creation +
                 panel.info().modification,
             QString());
    QCOMPARE(previews.last().at(1).value<QImage>(), attachmentStateImage(QStringLiteral("No")));

    panel.show(QString());
    QCOMPARE(panel.info().state, AttachmentInfo::State::Empty);
    QCOMPARE(panel.info().title, QString());
    QCOMPARE(previews.last().at(1).value<QImage>(), attachmentStateImage(QStringLiteral("dropIt")));
    // Two null images would compare equal, so the check above needs the picture to exist.
    QVERIFY(!attachmentStateImage(QStringLiteral("dropIt")).isNull());
    Settings::resetShared();
}

void TestAttachmentInfo::preview_data()
{
    QTest::addColumn<QString>("path");
    // Upper limit for the longer side of the preview in pixels.
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("size"); // empty: the file's icon is shown

    // A4 is 210 by 297 mm, so a height of 1024 gives a width of 1024 * 210 / 297, about 724.
    QTest::newRow("A4 PDF, entry size")
        << makePdf(m_dir.filePath(QStringLiteral("a4.pdf"))) << 1024 << QSize(724, 1024);
    // Uses the file the row above has made, so the order of these rows matters.
    QTest::newRow("A4 PDF, list size")
        << m_dir.filePath(QStringLiteral("a4.pdf")) << 256 << QSize(181, 256);
    // Upright the picture is 100 by 200, scaled to 32 by 64. If the orientation were ignored, it
    // would come out as 64 by 32.
    QTest::newRow("turned JPEG") << makeTurnedJpeg(m_dir.filePath(QStringLiteral("quer.jpg"))) << 64
                                 << QSize(32, 64);
    const QString small = m_dir.filePath(QStringLiteral("klein.png"));
    QImage(40, 20, QImage::Format_RGB32).save(small);
    QTest::newRow("small picture is not enlarged") << small << 256 << QSize(40, 20);

    // Begins like a PDF, so a look at the first bytes does not give it away; reading the document
    // has to fail cleanly.
    const QString broken = m_dir.filePath(QStringLiteral("kaputt.pdf"));
    writeFile(broken, "%PDF-1.4\nnot really\n");
    QTest::newRow("broken PDF") << broken << 256 << QSize();
    const QString empty = m_dir.filePath(QStringLiteral("leer.pdf"));
    writeFile(empty, QByteArray());
    QTest::newRow("empty PDF") << empty << 256 << QSize();
    const QString truncated = m_dir.filePath(QStringLiteral("halb.jpg"));
    QFile whole(makeTurnedJpeg(m_dir.filePath(QStringLiteral("ganz.jpg"))));
    whole.open(QIODevice::ReadOnly);
    // The start marker and the EXIF segment take 38 bytes, so 40 bytes hold the orientation but no
    // picture data.
    writeFile(truncated, whole.read(40));
    QTest::newRow("truncated JPEG") << truncated << 256 << QSize();
    const QString text = m_dir.filePath(QStringLiteral("notiz.txt"));
    writeFile(text, "Notiz");
    QTest::newRow("text file") << text << 256 << QSize();
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("weg.pdf")) << 256 << QSize();
}

void TestAttachmentInfo::preview()
{
    QFETCH(QString, path);
    QFETCH(int, side);
    QFETCH(QSize, size);

    const QImage image = AttachmentPreview::render(path, side);
    // QSize() is empty and stands for files without a preview: render() must then return a null
    // image.
    if (size.isEmpty()) {
        QVERIFY(image.isNull());
        return;
    }
    QVERIFY(!image.isNull());
    // One pixel of tolerance, because the exact size is rarely whole: the A4 width above is
    // 724.04.
    QVERIFY(qAbs(image.width() - size.width()) <= 1);
    QVERIFY(qAbs(image.height() - size.height()) <= 1);
    if (path.endsWith(QLatin1String(".pdf"))) {
        // Paper, not a transparent sheet: white where nothing is printed, whatever lies behind.
        QVERIFY(!image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 3), QColor(Qt::white));
    }
    if (path.endsWith(QLatin1String("quer.jpg"))) {
        // Upright: the red half on top.
        const QColor top = image.pixelColor(image.width() / 2, 4);
        // Both samples lie four pixels from an edge, far from the border between the colours at
        // half height. The limits below leave room for JPEG and scaling losses.
        const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 4);
        QVERIFY2(top.red() > 200 && top.blue() < 80, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 80, qPrintable(bottom.name()));
    }
}

// Switches files while a preview is still being made and counts the signals: each show() may lead
// to one at most, and a result for a file no longer shown must not arrive.
void TestAttachmentInfo::latePreviewOfAFormerFileIsDropped()
{
    const QString large = m_dir.filePath(QStringLiteral("gross.bmp"));
    // Large, so that its preview is likely still under way when the next file is shown.
    QImage big(1400, 1000, QImage::Format_RGB888);
    big.fill(Qt::green);
    QVERIFY(big.save(large));
    const QString small = makePdf(m_dir.filePath(QStringLiteral("klein.pdf")));

    Settings::resetShared(m_dir.filePath(QStringLiteral("Kolvar.conf")));
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.path());
    AttachmentPanelState panel(256);
    QSignalSpy previews(&panel, &AttachmentPanelState::previewChanged);
    panel.show(large);
    QCOMPARE(previews.count(), 0); // made on a worker, never in the selection's stride
    panel.show(small);
    QTRY_COMPARE(previews.count(), 1);
    QCOMPARE(previews.last().at(0).toString(), small);
    // Leaves time for the large picture's result to come in; it must be discarded without a
    // signal.
    QTest::qWait(300);
    QCOMPARE(previews.count(), 1);

    panel.show(large);
    QTRY_COMPARE(previews.count(), 2);
    QCOMPARE(previews.last().at(0).toString(), large);
    // 256 * 1000 / 1400 is about 182.9, rounded to 183.
    QCOMPARE(previews.last().at(1).value<QImage>().size(), QSize(256, 183));
    // A missing file shows its state image at once, and a preview still under way is dropped.
    panel.show(small);
    panel.show(m_dir.filePath(QStringLiteral("weg.pdf")));
    // Counted without waiting: the third signal is the state picture, and the wait below would
    // reveal a late one for the small file.
    QCOMPARE(previews.count(), 3);
    QTest::qWait(300);
    QCOMPARE(previews.count(), 3);
    // A file outside the documents folder is never read for a preview: its state image at once.
    Settings::shared().setString(StoragePaths::docPathKey, m_dir.filePath(QStringLiteral("Dok")));
    // The panel was made under the former folder, so it has to look at the setting again for each
    // file.
    panel.show(large);
    QCOMPARE(previews.count(), 4);
    QTest::qWait(300);
    QCOMPARE(previews.count(), 4);
    // A different size shows that the fourth signal did not carry the large file's preview.
    QVERIFY(previews.last().at(1).value<QImage>().size() != QSize(256, 183));
    Settings::resetShared();
}

QTEST_MAIN(TestAttachmentInfo)
#include "tst_attachmentinfo.moc"
