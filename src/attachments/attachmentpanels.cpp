/*
 * Builds the widgets that show attachments and ties them to their controllers. Drops and button
 * presses go to the controller; its AttachmentPanelState answers with infoChanged for the texts
 * and previewChanged for the picture, and the widgets redraw from these. AttachmentInfoView is the
 * shared part: the entry panel places one in its popover, the list panel one in its drop area. The
 * panels hold no attachment data of their own, so whatever changes an attachment has to go through
 * the controller to become visible.
 */
#include "attachments/attachmentpanels.h"

#include "attachments/attachmentcontrollers.h"
#include "attachments/myviewdatei.h"
#include "controls/qxblackbox.h"
#include "controls/qxnonresponderimagecell.h"
#include "controls/qxnonresponderimageview.h"
#include "controls/qxsimpletableviewcell.h"
#include "controls/windowgeometry.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *detailLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// The button takes its text, enabled state and click from the action, so a change to the action
// reaches the button without further wiring. Both bear the same object name.
QToolButton *buttonFor(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setObjectName(action->objectName());
    return button;
}

// Tolerates null entries in the list and returns null when no action bears the name; callers must
// check.
QAction *actionNamed(const QList<QAction *> &actions, const char *name)
{
    for (QAction *action : actions)
        if (action && action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

} // namespace

// --- AttachmentInfoView ------------------------------------------------------------------------

AttachmentInfoView::AttachmentInfoView(AttachmentPanelState *state, bool withTitle, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_image(new QXNonResponderImageView(this))
    , m_title(detailLabel(this))
    , m_kind(detailLabel(this))
    , m_size(detailLabel(this))
    , m_creation(detailLabel(this))
    , m_modification(detailLabel(this))
{
    m_image->setObjectName(QStringLiteral("imageView"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(160, 160);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_kind->setObjectName(QStringLiteral("kindField"));
    m_size->setObjectName(QStringLiteral("sizeField"));
    m_creation->setObjectName(QStringLiteral("creationField"));
    m_modification->setObjectName(QStringLiteral("modificationField"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image, 1);
    auto *form = new QFormLayout;
    // The label exists in either case, so refresh() can fill it unconditionally. Left out of the
    // form it must be hidden, or it would lie unplaced over the other widgets.
    if (withTitle)
        form->addRow(tr("Name:"), m_title);
    else
        m_title->hide();
    form->addRow(tr("Art:"), m_kind);
    form->addRow(tr("Größe:"), m_size);
    form->addRow(tr("Erstellt:"), m_creation);
    form->addRow(tr("Geändert:"), m_modification);
    layout->addLayout(form);

    connect(state, &AttachmentPanelState::infoChanged, this, &AttachmentInfoView::refresh);
    // The preview follows the width the label has at that moment, up to 512 points: a label 300
    // wide gets 300, one 900 wide gets 512. A label without a width gets 256.
    connect(state, &AttachmentPanelState::previewChanged, this,
            [this](const QString &path, const QImage &image) {
                showImage(m_image, path, image,
                          m_image->width() > 0 ? qMin(m_image->width(), 512) : 256);
            });
    // The signals report later changes only, so the state as it is now is read once by hand.
    refresh();
}

void AttachmentInfoView::refresh()
{
    const AttachmentInfo &info = m_state->info();
    m_title->setText(info.title);
    m_kind->setText(info.kind);
    m_size->setText(info.size);
    m_creation->setText(info.creation);
    m_modification->setText(info.modification);
    // An empty panel gets the drop picture here. In the other states the picture is left alone,
    // and previewChanged replaces it.
    if (info.state == AttachmentInfo::State::Empty)
        showImage(m_image, QString(), attachmentStateImage(QStringLiteral("dropIt")), 160);
}

void AttachmentInfoView::showImage(QLabel *label, const QString &path, const QImage &image,
                                   int side)
{
    // `side` counts points, the pixmap device pixels. With side 160 and ratio 2 the image is
    // scaled to fit 320 × 320 pixels, and setting the ratio on the pixmap below makes it appear
    // 160 points large again. Smaller images are enlarged to fit as well. With a null image and an
    // empty path the pixmap stays null, which empties the label.
    const qreal ratio = label->devicePixelRatioF();
    QPixmap pixmap;
    if (!image.isNull()) {
        pixmap = QPixmap::fromImage(
            image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (!path.isEmpty()) {
        pixmap = QFileIconProvider().icon(QFileInfo(path)).pixmap(QSize(side, side), ratio);
    }
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
}

// --- EntryAttachmentPanel ----------------------------------------------------------------------

EntryAttachmentPanel::EntryAttachmentPanel(MyObjectDatei *controller,
                                           const QList<QAction *> &actions, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_drop(new MyViewDatei(this))
    , m_image(new QXNonResponderImageView(m_drop))
    , m_title(detailLabel(m_drop))
    , m_popover(new QFrame(this, Qt::Popup))
{
    // The picture and title labels were created as children of the drop view, so m_drop must stay
    // declared before them in the class.
    m_drop->setObjectName(QStringLiteral("dropView"));
    m_drop->setFrameShape(QFrame::StyledPanel);
    m_image->setObjectName(QStringLiteral("imageView"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(200, 200);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setAlignment(Qt::AlignCenter);
    auto *dropLayout = new QVBoxLayout(m_drop);
    dropLayout->setContentsMargins(10, 10, 10, 10);
    dropLayout->addWidget(m_image, 1);
    dropLayout->addWidget(m_title);

    // Two columns of buttons keep the panel narrow beside the entries.
    auto *buttons = new QGridLayout;
    // Counts the buttons really placed, so a missing action leaves no gap in the grid. With all
    // five present, selectFile and scanButton fill row 0, revealFile and openFile row 1, and
    // infoButton at position 4 goes to row 2, column 0. The order is that of the names here, not
    // of the list passed in.
    int position = 0;
    for (const char *name : {"selectFile", "scanButton", "revealFile", "openFile", "infoButton"}) {
        QAction *action = actionNamed(actions, name);
        if (!action)
            continue;
        QToolButton *button = buttonFor(action, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // These two are kept because popups are anchored to them; each stays null when its action
        // was not passed in.
        if (qstrcmp(name, "infoButton") == 0)
            m_infoButton = button;
        else if (qstrcmp(name, "scanButton") == 0)
            m_scanButton = button;
        buttons->addWidget(button, position / 2, position % 2);
        ++position;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_drop, 1);
    layout->addLayout(buttons);
    setMaximumWidth(380);

    // The popover: the large preview and every detail of the file.
    m_popover->setObjectName(QStringLiteral("infoPopover"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    // A second view on the same state, so the popover is up to date before it is opened.
    m_popoverInfo = new AttachmentInfoView(controller->panel(), true, m_popover);
    // Renamed, since the smaller picture in the drop area is already called "imageView".
    m_popoverInfo->imageView()->setObjectName(QStringLiteral("imageViewBIG"));
    m_popoverInfo->imageView()->setMinimumSize(360, 360);
    // The large preview lies on a black box.
    auto *bigBox = new QXBlackBox(m_popoverInfo);
    bigBox->setObjectName(QStringLiteral("bigPreviewBox"));
    // replaceWidget() puts the box where the picture was and hands back the old layout item, which
    // the caller has to delete. The picture itself survives this and is moved into the box just
    // below.
    delete m_popoverInfo->layout()->replaceWidget(m_popoverInfo->imageView(), bigBox);
    auto *bigLayout = new QVBoxLayout(bigBox);
    bigLayout->setContentsMargins(0, 0, 0, 0);
    bigLayout->addWidget(m_popoverInfo->imageView());
    auto *popoverLayout = new QVBoxLayout(m_popover);
    popoverLayout->addWidget(m_popoverInfo);
    m_popover->resize(420, 560);

    connect(m_drop, &MyViewDatei::receivedDroppedFiles, controller,
            &MyObjectDatei::viewReceivedDroppedFiles);
    AttachmentPanelState *state = controller->panel();
    // showImage() counts in points, while previews are rendered in device pixels, so the state has
    // to know the ratio of this widget.
    state->setDevicePixelRatio(devicePixelRatioF());
    // Must be connected after m_popoverInfo was built. Slots run in the order of connection, so
    // the popover's own refresh() puts in the drop picture first and this one then clears it; the
    // other way round the drop picture would stay.
    connect(state, &AttachmentPanelState::infoChanged, this, [this, state] {
        m_title->setText(state->info().title);
        // Nothing attached: no large image.
        if (state->info().state == AttachmentInfo::State::Empty)
            m_popoverInfo->imageView()->clear();
    });
    connect(state, &AttachmentPanelState::previewChanged, this,
            [this](const QString &path, const QImage &image) {
                AttachmentInfoView::showImage(m_image, path, image, 200);
            });
    // The picture to start with, until the first previewChanged replaces it.
    AttachmentInfoView::showImage(m_image, QString(),
                                  attachmentStateImage(QStringLiteral("dropIt")), 200);
}

void EntryAttachmentPanel::showPopover()
{
    // Without an information button the popover is anchored to the whole panel. The cast is needed
    // because the two branches have different pointer types.
    QWidget *anchor = m_infoButton ? static_cast<QWidget *>(m_infoButton) : this;
    WindowGeometry::showPopup(m_popover, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
}

// --- ListAttachmentPanel -----------------------------------------------------------------------

ListAttachmentPanel::ListAttachmentPanel(MyObjectFile *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_table(new QTableView(this))
    , m_drop(new MyViewDatei(this))
{
    m_table->setObjectName(QStringLiteral("tableView"));
    // Comes before the header settings: a resize mode for column 0 can be set only once a model
    // has given the header that column.
    Binder::attachView(m_table, controller->arrayController());
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The file's icon does not react to the mouse; the title shows the stored name and size
    // beneath it.
    m_table->setItemDelegateForColumn(0, new QXNonResponderImageCell(m_table));
    m_table->setItemDelegateForColumn(
        1, new QXSimpleTableViewCell(m_table, Qt::DisplayRole, ListController::Subtitle1Role,
                                     ListController::Subtitle2Role));
    // Rows take their height from their cells, since a title cell with its lines beneath needs
    // more than the default height.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_drop->setObjectName(QStringLiteral("dropView"));
    m_drop->setFrameShape(QFrame::StyledPanel);
    // Built without the name row, as the table beside it already shows the title.
    m_info = new AttachmentInfoView(controller->panel(), false, m_drop);
    auto *dropLayout = new QVBoxLayout(m_drop);
    dropLayout->setContentsMargins(10, 10, 10, 10);
    dropLayout->addWidget(m_info);

    auto *add = new QPushButton(tr("Hinzufügen …"), this);
    add->setObjectName(QStringLiteral("selectFile"));
    auto *reveal = new QPushButton(tr("Im Dateimanager zeigen"), this);
    reveal->setObjectName(QStringLiteral("revealFile"));
    auto *open = new QPushButton(tr("Öffnen"), this);
    open->setObjectName(QStringLiteral("openFile"));
    // Here the buttons call the controller directly; the entry panel's buttons carry actions
    // shared with the menu instead.
    connect(add, &QPushButton::clicked, controller, &MyObjectFile::selectFile);
    connect(reveal, &QPushButton::clicked, controller, &MyObjectFile::revealFile);
    connect(open, &QPushButton::clicked, controller, &MyObjectFile::openFile);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(reveal);
    buttons->addWidget(open);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(m_table, 1);
    left->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    // The stretch factors share the width 3 to 2: of 1000 pixels the table side gets about 600 and
    // the drop area 400, as far as the minimum sizes allow.
    layout->addLayout(left, 3);
    layout->addWidget(m_drop, 2);

    connect(m_drop, &MyViewDatei::receivedDroppedFiles, controller,
            &MyObjectFile::viewReceivedDroppedFiles);
    // The controller names only the row; the title is in column 1. Making the cell current first
    // moves the selection to that row, so the preview and the details belong to the title being
    // edited. edit() opens the editor whatever the edit triggers are.
    connect(controller, &MyObjectFile::editTitle, this, [this](int row) {
        const QModelIndex index = m_table->model()->index(row, 1);
        m_table->setCurrentIndex(index);
        m_table->edit(index);
    });
    controller->panel()->setDevicePixelRatio(devicePixelRatioF());
}
