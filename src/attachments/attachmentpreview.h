#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

// The preview image of a stored file within side × side device pixels, its proportions kept:
// the first page of a PDF, a picture upright as its camera meant it. A null image means the
// caller shows the file's icon (a broken, empty, encrypted or page-less PDF, a picture that cannot
// be read or would be too large, any other kind of file).
namespace AttachmentPreview {

QImage render(const QString &path, int side);

// Files above this size are previewed on a worker thread by AttachmentPreviewer.
inline constexpr qint64 backgroundThreshold = 2 * 1024 * 1024;

} // namespace AttachmentPreview

// Previews for a panel that follows a selection: small files at once, larger ones on a worker.
// A result that arrives after another file was asked for is dropped.
class AttachmentPreviewer : public QObject
{
    Q_OBJECT

public:
    explicit AttachmentPreviewer(QObject *parent = nullptr);
    ~AttachmentPreviewer() override;

    // Asks for the preview of `path`; ready() follows (at once for a small file).
    void request(const QString &path, int side);
    // Forgets the file asked for last: its preview is not delivered.
    void cancel();

Q_SIGNALS:
    void ready(const QString &path, const QImage &image);

private:
    quint64 m_generation = 0;
};
