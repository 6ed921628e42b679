#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

// The preview image of a stored file within side × side device pixels, its proportions kept:
// the first page of a PDF, a picture upright as its camera meant it. A null image means the
// caller shows the file's icon (a broken, empty, encrypted or page-less PDF, a picture that cannot
// be read or would be too large, any other kind of file).
namespace AttachmentPreview {

QImage render(const QString &path, int side);

} // namespace AttachmentPreview

// Previews for a panel that follows a selection, made on a worker so that the panel never holds
// up the window (a scanned page takes a tenth of a second to decode). One preview is made at a
// time; of the files asked for meanwhile only the last one is made, and a result that arrives
// after another file was asked for is dropped.
class AttachmentPreviewer : public QObject
{
    Q_OBJECT

public:
    explicit AttachmentPreviewer(QObject *parent = nullptr);
    ~AttachmentPreviewer() override;

    // Asks for the preview of `path`; ready() follows.
    void request(const QString &path, int side);
    // Forgets the file asked for last: its preview is not delivered.
    void cancel();

Q_SIGNALS:
    void ready(const QString &path, const QImage &image);

private:
    struct Request
    {
        QString path;
        int side = 0;
        quint64 generation = 0;
    };
    void startNext();

    quint64 m_generation = 0;
    std::optional<Request> m_pending;
    bool m_busy = false;
};
