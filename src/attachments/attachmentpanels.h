#pragma once

#include <QFrame>
#include <QWidget>

class AttachmentPanelState;
class MyObjectDatei;
class MyObjectFile;
class MyViewDatei;
class QAction;
class QLabel;
class QTableView;
class QToolButton;

// The texts and preview of one attachment panel, following its state.
class AttachmentInfoView : public QWidget
{
    Q_OBJECT

public:
    AttachmentInfoView(AttachmentPanelState *state, bool withTitle, QWidget *parent = nullptr);

    QLabel *imageView() const { return m_image; }
    QLabel *titleField() const { return m_title; }
    QLabel *kindField() const { return m_kind; }
    QLabel *sizeField() const { return m_size; }
    QLabel *creationField() const { return m_creation; }
    QLabel *modificationField() const { return m_modification; }

    // Puts a preview (or, for a null image, the file's icon) into `label`, within `side` points.
    static void showImage(QLabel *label, const QString &path, const QImage &image, int side);

private:
    void refresh();

    AttachmentPanelState *m_state;
    QLabel *m_image;
    QLabel *m_title;
    QLabel *m_kind;
    QLabel *m_size;
    QLabel *m_creation;
    QLabel *m_modification;
};

// The attachment panel of the selected entry: drop area with the preview and the file's name,
// and the buttons to choose, show, open, inspect and scan.
class EntryAttachmentPanel : public QWidget
{
    Q_OBJECT

public:
    // `actions`: selectFile, revealFile, openFile, infoButton, scanButton (by object name).
    EntryAttachmentPanel(MyObjectDatei *controller, const QList<QAction *> &actions,
                         QWidget *parent = nullptr);

    MyViewDatei *dropView() const { return m_drop; }
    QLabel *imageView() const { return m_image; }
    QLabel *titleField() const { return m_title; }
    QToolButton *scanButton() const { return m_scanButton; }
    QToolButton *infoButton() const { return m_infoButton; }
    QFrame *infoPopover() const { return m_popover; }
    AttachmentInfoView *popoverInfo() const { return m_popoverInfo; }

    // Opens the information popover below the information button.
    void showPopover();

private:
    MyObjectDatei *m_controller;
    MyViewDatei *m_drop;
    QLabel *m_image;
    QLabel *m_title;
    QToolButton *m_infoButton = nullptr;
    QToolButton *m_scanButton = nullptr;
    QFrame *m_popover;
    AttachmentInfoView *m_popoverInfo;
};

// The attachments of a period or a year: the list (title editable in column 1), the drop area
// with the preview and the details, and the buttons to add, show and open.
class ListAttachmentPanel : public QWidget
{
    Q_OBJECT

public:
    ListAttachmentPanel(MyObjectFile *controller, QWidget *parent = nullptr);

    QTableView *tableView() const { return m_table; }
    MyViewDatei *dropView() const { return m_drop; }
    AttachmentInfoView *info() const { return m_info; }

private:
    MyObjectFile *m_controller;
    QTableView *m_table;
    MyViewDatei *m_drop;
    AttachmentInfoView *m_info;
};
