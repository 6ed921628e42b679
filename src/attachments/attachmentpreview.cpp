/*
 * Renders previews of PDFs and pictures, and runs that work one request at a time on a worker
 * thread. render() picks the method by MIME type and works without shared state, so it can run off
 * the main thread. AttachmentPreviewer keeps one waiting request and a generation number, both
 * touched only on its own thread, to decide which result is still wanted.
 */
#include "attachments/attachmentpreview.h"

#include "attachments/attachmentinfo.h"
#include "foundation/imagecrop.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QtConcurrent>

namespace {

// An A4 page of 595 × 842 with side 200 becomes 141 × 200. The lower bound of 1 keeps very flat
// sizes drawable: 2000 × 3 would otherwise round to a height of 0.
QSize fitted(QSizeF size, int side)
{
    if (size.isEmpty())
        return QSize();
    size.scale(side, side, Qt::KeepAspectRatio);
    return QSize(qMax(1, qRound(size.width())), qMax(1, qRound(size.height())));
}

QImage pdfPreview(const QString &path, int side)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return QImage();
    const QSize size = fitted(document.pagePointSize(0), side);
    if (size.isEmpty())
        return QImage();
    const QImage page = document.render(0, size);
    if (page.isNull()) {
        // The document opened but its page could not be drawn: show a page of our own.
        return ImageCrop::imageToFitSize(attachmentStateImage(QStringLiteral("coverImage")),
                                         QSize(side, side), ImageCrop::CropStart);
    }
    // The renderer leaves the paper transparent; on a dark box the page would look black.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    // The temporary painter ends with this statement, so nothing is painting on the image when it
    // is returned.
    QPainter(&paper).drawImage(0, 0, page);
    return paper;
}

QImage picturePreview(const QString &path, int side)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return QImage();
    QSize size = reader.size();
    if (size.isValid()) {
        // The reader scales before it turns the picture, so fit the unturned size.
        const bool turned =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // A picture stored as 4000 × 3000 and turned by 90° is upright at 3000 × 4000; side 200
        // gives 150 × 200, and the reader is told 200 × 150.
        const QSize upright = turned ? size.transposed() : size;
        QSize target = fitted(upright, side);
        // Pictures that already fit keep their size instead of being enlarged.
        if (upright.width() <= side && upright.height() <= side)
            target = upright;
        reader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage image = reader.read();
    // Catches formats whose size the reader could not tell before decoding.
    if (!image.isNull() && (image.width() > side || image.height() > side))
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage AttachmentPreview::render(const QString &path, int side)
{
    const QFileInfo file(path);
    if (!file.isFile() || side <= 0)
        return QImage();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (type.inherits(QStringLiteral("application/pdf")))
        return pdfPreview(path, side);
    if (type.name().startsWith(QLatin1String("image/")))
        return picturePreview(path, side);
    return QImage();
}

AttachmentPreviewer::AttachmentPreviewer(QObject *parent)
    : QObject(parent)
{}

AttachmentPreviewer::~AttachmentPreviewer() = default;

void AttachmentPreviewer::request(const QString &path, int side)
{
    // If A (1) is running when B (2) and C (3) are asked for, C overwrites B; A's result fails the
    // comparison with 3 and C starts.
    ++m_generation;
    m_pending = Request{path, side, m_generation};
    if (!m_busy)
        startNext();
}

void AttachmentPreviewer::startNext()
{
    if (!m_pending)
        return;
    const Request request = *std::exchange(m_pending, std::nullopt);
    m_busy = true;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        // Cleared before ready(), so that a request made by its receiver can start at once.
        m_busy = false;
        if (request.generation == m_generation)
            Q_EMIT ready(request.path, watcher->result());
        startNext();
    });
    // Set after connecting, so that finished() cannot be missed. The worker holds a copy of the
    // request and does not touch this object.
    watcher->setFuture(QtConcurrent::run(
        [request] { return AttachmentPreview::render(request.path, request.side); }));
}

void AttachmentPreviewer::cancel()
{
    // A running preview is not stopped; the new number makes its result stale.
    ++m_generation;
    m_pending.reset();
}
