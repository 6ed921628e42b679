#include "entries/entriestable.h"

#include "app/controllertree.h"
#include "controls/entryrowcolumns.h"
#include "controls/notificationtablecellview.h"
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
#include <QTimer>

#include <algorithm>

namespace {
// The blink: blanked at once, then shown and blanked in turn every eighth of a second.
constexpr int blinkSteps = 5;
constexpr int blinkInterval = 125;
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
    // The row's buttons with the attachment mark first and the tax mark last.
    ListController *items = controllers.items();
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
    setItemDelegate(m_rowView);
    setShowGrid(false);
    setWordWrap(false);
    horizontalHeader()->resizeSection(0, 52);
    // Date and amount are never cut; the short columns are as wide as what they usually hold or
    // their heading; the title takes the width to spare (see fitTitleColumn).
    const QFontMetrics metrics(font());
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    const auto fit = [&](int column, const QString &sample) {
        const int heading = headerMetrics.horizontalAdvance(columns.at(column).title) + 24;
        horizontalHeader()->resizeSection(
            column, std::max(metrics.horizontalAdvance(sample) + 16, heading));
    };
    for (int column = 0; column < columns.size(); ++column) {
        const QString &key = columns.at(column).key;
        if (key == ItemKey::title)
            m_titleColumn = column;
        else if (key == ItemKey::date)
            fit(column, QStringLiteral("00.00.00000"));
        else if (key == ItemKey::finalAmountWith)
            fit(column, QStringLiteral("-0.000.000,000"));
        else if (key == ItemKey::misc1)
            fit(column, QStringLiteral("RE-0000-000"));
        else if (key == ItemKey::group)
            fit(column, QStringLiteral("Allgemeines"));
        else if (key == ItemKey::account)
            fit(column, QStringLiteral("00000"));
        else if (key == EntryRowColumns::taxTagKey)
            fit(column, QStringLiteral("(19%)"));
    }
    fitTitleColumn();
    RowDragView::install(this);

    QAction *heading = m_sortMenu->addAction(tr("Posten sortieren nach"));
    heading->setEnabled(false);
    m_sortMenu->addSeparator();
    auto *group = new QActionGroup(this);
    const QString titles[] = {tr("Bezeichnung"),
                              tr("Kontonummer"),
                              tr("Datum aufsteigend"),
                              tr("Datum absteigend"),
                              tr("Belegnummer"),
                              tr("Nummer"),
                              tr("Betrag")};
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

void EntriesTable::chooseSort(QAction *action)
{
    if (!m_controller->setSortDescriptor(action->data().toInt()))
        action->setChecked(false);
}

void EntriesTable::blink(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    if (m_blinkRow >= 0)
        m_rowView->setFirstCellBlanked(model()->index(m_blinkRow, 0), false);
    m_blinkRow = row;
    m_blinkStep = 0;
    const QModelIndex cell = model()->index(row, 0);
    m_rowView->setFirstCellBlanked(cell, true);
    viewport()->update(visualRect(cell));
    m_blinkTimer->start();
}

bool EntriesTable::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void EntriesTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitTitleColumn();
}

void EntriesTable::fitTitleColumn()
{
    if (m_titleColumn < 0)
        return;
    QHeaderView *header = horizontalHeader();
    int others = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column != m_titleColumn && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    }
    // Stretched, Qt would squeeze the title to a few letters on a narrow window.
    const bool room = viewport()->width() - others >= titleMinimum;
    header->setSectionResizeMode(m_titleColumn, room ? QHeaderView::Stretch
                                                     : QHeaderView::Interactive);
    if (!room)
        header->resizeSection(m_titleColumn, titleMinimum);
}

void EntriesTable::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addMenu(m_sortMenu);
    menu.addAction(m_colouring);
    menu.exec(event->globalPos());
}
