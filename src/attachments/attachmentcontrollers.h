#pragma once

#include "attachments/attachmentinfo.h"
#include "attachments/attachmentpreview.h"
#include "platform/listcontroller.h"

#include <QImage>
#include <QObject>
#include <QStringList>

// What the information panels show, shared by the entry and the list controllers: the texts of
// the selected file and its preview, refreshed by changeProperties().
class AttachmentPanelState : public QObject
{
    Q_OBJECT

public:
    AttachmentPanelState(int previewSide, QObject *parent = nullptr);

    const AttachmentInfo &info() const { return m_info; }
    QString path() const { return m_path; }
    int previewSide() const { return m_side; }
    // The screen's pixels per point: previews are made for it.
    void setDevicePixelRatio(qreal ratio) { m_ratio = ratio; }

    void show(const QString &path);

Q_SIGNALS:
    // The texts changed (info()).
    void infoChanged();
    // The preview of `path`: a null image for the file's icon; the state image of an empty or
    // missing attachment otherwise.
    void previewChanged(const QString &path, const QImage &image);

private:
    int m_side;
    qreal m_ratio = 1.0;
    QString m_path;
    AttachmentInfo m_info;
    AttachmentPreviewer m_previewer;
};

// The attachment of the selected entry: one copy in the documents folder, named by the entry
// form, referred to by the entry's "filePath".
class MyObjectDatei : public QObject
{
    Q_OBJECT

public:
    static constexpr int previewSide = 1024;

    explicit MyObjectDatei(ListController *items, QObject *parent = nullptr);

    ListController *arrayController() const { return m_items; }
    AttachmentPanelState *panel() const { return m_panel; }
    // Whether the selected entry has a file path (the information button).
    bool infoButtonEnabled() const { return m_infoEnabled; }

    // The first path becomes the attachment of the selected entry; the others are ignored.
    void viewReceivedDroppedFiles(const QStringList &paths);
    void selectFile();
    void revealFile();
    void openFile();
    void changeProperties();

    // Stores a finished scan as the attachment of `entry` (the entry selected when the scan
    // began, even if the selection moved since). The scan file is left where it is when it
    // cannot be stored; false then, after the alert.
    bool storeScan(const RecordPtr &entry, const QString &scanPath);

Q_SIGNALS:
    void infoButtonEnabledChanged(bool enabled);
    // A file was copied into the documents folder as `entry`'s attachment.
    void copied(const RecordPtr &entry, const QString &storedPath);

private:
    void attach(const QString &sourcePath);
    RecordPtr selectedEntry() const;

    ListController *m_items;
    AttachmentPanelState *m_panel;
    bool m_infoEnabled = false;
};

// The attachments of the selected period ("files" of Thelist) or of the selected year ("files"
// of Year): a list of File records, each a copy in the documents folder named by the list form.
class MyObjectFile : public QObject
{
    Q_OBJECT

public:
    static constexpr int previewSide = 256;

    // Follows the period controller (`lists`).
    explicit MyObjectFile(ListController *lists, QObject *parent = nullptr);

    ListController *arrayController() const { return m_files; }
    AttachmentPanelState *panel() const { return m_panel; }

    // A drop replaces the file of the selected attachment, or adds one when none is selected.
    void viewReceivedDroppedFiles(const QStringList &paths);
    // Always adds a new attachment.
    void selectFile();
    void revealFile();
    void openFile();
    void changeProperties();
    void changePropertiesAction() { changeProperties(); }

Q_SIGNALS:
    // The title cell (column 1) of this row should be opened for editing.
    void editTitle(int row);

protected:
    MyObjectFile(ListController *parent, ListController::ChildList files, QObject *owner);

private:
    void setUp(ListController *parent, ListController::ChildList files);
    void startTitleEditing(const RecordPtr &file);

    ListController *m_files;
    AttachmentPanelState *m_panel;
};

// The same for the selected year (`years`).
class MyObjectFileYear : public MyObjectFile
{
    Q_OBJECT

public:
    explicit MyObjectFileYear(ListController *years, QObject *parent = nullptr);
};
