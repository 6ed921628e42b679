/*
 * Sets up the entries table and keeps its columns fitted to the viewport. The constructor extends
 * the controller's columns, attaches the view and records a wanted width for each column;
 * fitColumns derives the real widths from these whenever the viewport is resized or the user drags
 * a section. Sorting and colouring are passed on to the controller, while a small timer blinks the
 * first cell of a row that received an attachment.
 */
#include "entries/entriestable.h"

#include "app/controllertree.h"
#include "controls/entryrowcolumns.h"
#include "controls/notificationtablecellview.h"
#include "controls/screenfit.h"
#include "entries/arraycontrolleritem.h"
#include "entries/rowdragview.h"
#include "model/recordkeys.h"
#include "platform/binder.h"
#include "platform/settings.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>

namespace {
// The blink: blanked at once, then shown and blanked in turn every eighth of a second.
constexpr int blinkSteps = 5;
constexpr int blinkInterval = 125;

// Headings cut with "…" where their section is too narrow: Qt would draw them whole, across
// their neighbours.
class ElidingHeader : public QHeaderView
{
public:
    explicit ElidingHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        // As a table view's own header.
        setSectionsClickable(true);
        setHighlightSections(true);
        setTextElideMode(Qt::ElideRight);
        // The columns that give way go narrower than Qt's least section when the room asks.
        setMinimumSectionSize(0);
    }

protected:
    // The base class fills in the heading first; the text is then shortened to the room the style
    // leaves for the label, which can be less than the section's width.
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The measuring is done on a copy so that the option's own rectangle stays as the caller
        // set it.
        QStyleOptionHeader label(*option);
        label.rect = QRect(0, 0, sectionSize(logicalIndex), height());
        const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &label, this).width();
        // Measured bold: the heading of a column with a selected cell is drawn so.
        QFont bold = font();
        bold.setBold(true);
        option->text = QFontMetrics(bold).elidedText(option->text, textElideMode(), room);
    }
};

} // namespace

EntriesTable::EntriesTable(ControllerTree &controllers, Settings &settings, QWidget *parent)
    : QTableView(parent)
    , m_settings(settings)
    , m_controller(
          new ArrayControllerItem(*controllers.items(), *controllers.lists(), settings, this))
    , m_rowView(new NotificationTableCellView(this))
    , m_sortMenu(new QMenu(tr("Sortieren"), this))
    , m_colouring(new QAction(this))
    , m_blinkTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("itemsTable"));
    // The header is replaced before anything reads or connects to it, since the sizes and signals
    // used below must be those of this one.
    setHorizontalHeader(new ElidingHeader(this));
    // The row's buttons with the attachment mark first and the tax mark last.
    ListController *items = controllers.items();
    // The list is changed before the view is attached. The local copy then matches the view's
    // columns by index, with the attachment mark at 0 and the tax mark last.
    QList<ListController::Column> columns = items->columns();
    columns.prepend(EntryRowColumns::attachmentColumn());
    columns.append(EntryRowColumns::taxMarkColumn());
    items->setColumns(columns);
    Binder::attachView(this, items);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    // Rows are tinted by their kind instead of alternating.
    m_rowView->setButtons({QXTableViewActionButton(1, &EntryRowColumns::infoImage),
                           QXTableViewActionButton(2, &EntryRowColumns::attachmentImage, true)});
    // The view does not take ownership of a delegate; this one lives as long as the table because
    // it is its child.
    setItemDelegate(m_rowView);
    setShowGrid(false);
    setWordWrap(false);
    // Date and amount are never cut; the short columns are as wide as what they usually hold or
    // their heading; the title takes the width to spare (see fitColumns).
    QHeaderView *header = horizontalHeader();
    setTextElideMode(Qt::ElideRight);
    const QFontMetrics metrics(font());
    const QFontMetrics headerMetrics(header->font());
    // The wider of sample and heading wins, each with its margin: a sample of 60 pixels and a
    // heading of 70 give max(76, 94) = 94.
    const auto fit = [&](int column, const QString &sample) {
        const int heading = headerMetrics.horizontalAdvance(columns.at(column).title) + 24;
        return std::max(metrics.horizontalAdvance(sample) + 16, heading);
    };
    int groupColumn = -1, account = -1, receipt = -1;
    for (int column = 0; column < columns.size(); ++column) {
        const QString &key = columns.at(column).key;
        // A column with none of the keys below keeps the width the header gave it.
        int width = header->sectionSize(column);
        if (column == 0) {
            width = 52;
        } else if (key == ItemKey::title) {
            m_titleColumn = column;
            width = titleMinimum;
        } else if (key == ItemKey::date) {
            width = fit(column, QStringLiteral("00.00.00000"));
        } else if (key == ItemKey::finalAmountWith) {
            width = fit(column, QStringLiteral("-0.000.000,000"));
        } else if (key == ItemKey::misc1) {
            receipt = column;
            width = fit(column, QStringLiteral("RE-0000-000"));
        } else if (key == ItemKey::group) {
            groupColumn = column;
            width = fit(column, QStringLiteral("Allgemeines"));
        } else if (key == ItemKey::account) {
            account = column;
            width = fit(column, QStringLiteral("00000"));
        } else if (key == EntryRowColumns::taxTagKey) {
            width = fit(column, QStringLiteral("(19%)"));
        }
        m_wanted.append(width);
    }
    // This order decides which column shrinks first. A key that was not found left -1 and is
    // skipped.
    for (int column : {m_titleColumn, groupColumn, account, receipt}) {
        if (column >= 0)
            m_givingWay.append(column);
    }
    // A column the user drags keeps that width, as far as the room allows.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // fitColumns resizes sections itself and so raises this signal too; without the m_fitting
        // test the squeezed widths would replace the wanted ones, and the columns could not grow
        // back.
        if (m_fitting || column == m_titleColumn || column >= m_wanted.size())
            return;
        m_wanted[column] = size;
        fitColumns();
    });
    // This is the first real fit: resizes before this point found fewer wanted widths than columns
    // and changed nothing.
    fitColumns();
    RowDragView::install(this);

    QAction *heading = m_sortMenu->addAction(tr("Posten sortieren nach"));
    heading->setEnabled(false);
    m_sortMenu->addSeparator();
    // An action group is exclusive by default, so ticking one order clears the previous tick.
    auto *group = new QActionGroup(this);
    const QString titles[] = {tr("Bezeichnung"),
                              tr("Kontonummer"),
                              tr("Datum aufsteigend"),
                              tr("Datum absteigend"),
                              tr("Belegnummer"),
                              tr("Nummer"),
                              tr("Betrag")};
    // The tag is both the place in `titles`, counted from 1, and the number chooseSort hands to
    // the controller, so moving a title changes which order it stands for.
    for (int tag = 1; tag <= 7; ++tag) {
        QAction *order = m_sortMenu->addAction(titles[tag - 1]);
        order->setObjectName(QStringLiteral("sortBy%1").arg(tag));
        order->setData(tag);
        order->setCheckable(true);
        // The entries are listed by date from the start.
        order->setChecked(tag == 3);
        group->addAction(order);
    }
    connect(m_sortMenu, &QMenu::triggered, this, &EntriesTable::chooseSort);

    m_colouring->setObjectName(QStringLiteral("changePastell"));
    connect(m_colouring, &QAction::triggered, m_controller, &ArrayControllerItem::changePastell);
    // The title is read again when the setting changes, so it stays right whoever changed it.
    connect(&m_settings, &Settings::changed, this, [this](const QString &key) {
        if (key == ArrayControllerItem::uglyMenuTitleKey)
            showColouringTitle();
    });
    showColouringTitle();

    connect(m_controller, &ArrayControllerItem::fileAttached, this, &EntriesTable::blink);
    connect(m_controller, &ArrayControllerItem::colouringChanged, viewport(),
            qOverload<>(&QWidget::update));
    m_blinkTimer->setInterval(blinkInterval);
    connect(m_blinkTimer, &QTimer::timeout, this, [this] {
        ++m_blinkStep;
        const QModelIndex cell = model()->index(m_blinkRow, 0);
        // Even steps blank the cell and odd ones show it. After blink() blanks it at step 0, the
        // ticks show, blank, show, blank and show, ending after 5 × 125 = 625 ms. The number of
        // steps must stay odd, or the cell would be left blank.
        m_rowView->setFirstCellBlanked(cell, m_blinkStep % 2 == 0);
        viewport()->update(visualRect(cell));
        if (m_blinkStep >= blinkSteps) {
            m_blinkTimer->stop();
            m_blinkRow = -1;
        }
    });
}

void EntriesTable::showColouringTitle()
{
    m_colouring->setText(m_settings.stringForKey(ArrayControllerItem::uglyMenuTitleKey));
}

// The click has already ticked the action; the tick is taken off again when the controller answers
// false.
void EntriesTable::chooseSort(QAction *action)
{
    if (!m_controller->setSortDescriptor(action->data().toInt()))
        action->setChecked(false);
}

// Starts the blink, or moves a running one to another row. A row outside the model is ignored.
void EntriesTable::blink(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    // The earlier row may be in a blanked phase, and the timer will no longer come back to it, so
    // it is shown first.
    if (m_blinkRow >= 0)
        m_rowView->setFirstCellBlanked(model()->index(m_blinkRow, 0), false);
    m_blinkRow = row;
    m_blinkStep = 0;
    const QModelIndex cell = model()->index(row, 0);
    m_rowView->setFirstCellBlanked(cell, true);
    viewport()->update(visualRect(cell));
    // Starting a running timer restarts it, so the new row's first blank phase has its full
    // length.
    m_blinkTimer->start();
}

bool EntriesTable::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void EntriesTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

int EntriesTable::givingWayFloor() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("…")) + 8;
}

// Works from the wanted widths and not from the present ones, so columns squeezed by a narrow
// window get their width back when it widens. Setting widths can make a scroll bar appear or
// vanish, which resizes the viewport and calls this method again from within; that inner call only
// leaves a note in m_refit, and the outer one makes another pass.
void EntriesTable::fitColumns()
{
    QHeaderView *header = horizontalHeader();
    if (m_fitting) {
        // The viewport changed while the columns were set (a scroll bar came or went).
        m_refit = true;
        return;
    }
    // The two differ while the constructor is still filling m_wanted, and the fit would then index
    // past its end.
    if (m_wanted.size() != header->count())
        return;
    m_fitting = true;
    // The limit of three passes ends the case where a scroll bar comes and goes with each new set
    // of widths.
    for (int pass = 0; pass < 3; ++pass) {
        m_refit = false;
        QList<int> wanted = m_wanted;
        for (int column = 0; column < wanted.size(); ++column) {
            // A hidden column asks for no room, but its wanted width stays in m_wanted for when it
            // is shown again.
            if (header->isSectionHidden(column))
                wanted[column] = 0;
        }
        const QList<int> widths = ScreenFit::columnWidths(wanted, m_titleColumn, m_givingWay,
                                                          viewport()->width(), givingWayFloor());
        for (int column = 0; column < widths.size(); ++column) {
            // The title's width follows the room alone.
            header->setSectionResizeMode(
                column, column == m_titleColumn ? QHeaderView::Fixed : QHeaderView::Interactive);
            if (!header->isSectionHidden(column) &&
                header->sectionSize(column) != widths.at(column))
                header->resizeSection(column, widths.at(column));
        }
        if (!m_refit)
            break;
    }
    m_fitting = false;
}

// The menu is built for this one call and goes away with it, while the sort menu and the action in
// it belong to the table and remain. Ticks and title therefore agree with those in the main
// window's menu.
void EntriesTable::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addMenu(m_sortMenu);
    menu.addAction(m_colouring);
    menu.exec(event->globalPos());
}
