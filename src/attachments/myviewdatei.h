#pragma once

#include <QFrame>
#include <QStringList>

class QMimeData;

// The drop area of the attachment panels: takes files dragged from the file manager (local
// files only), lights up while a drag from elsewhere is over it and hands all dropped paths,
// in the order of the drag, to receivedDroppedFiles(). It asks to link or copy, never to move,
// so the source of a drag never deletes its file.
class MyViewDatei : public QFrame
{
    Q_OBJECT

public:
    explicit MyViewDatei(QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }

    // The local file paths of a drag, in order; empty when it carries none.
    static QStringList localPaths(const QMimeData *data);

Q_SIGNALS:
    void receivedDroppedFiles(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool acceptAction(QDropEvent *event) const;
    void setHighlighted(bool on);

    bool m_highlighted = false;
};
