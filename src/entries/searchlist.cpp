/*
 * A search field above a table, both working on one list controller: typing filters the
 * controller, and a double click or Return picks the selected record. The ways of picking meet in
 * choose(), which emits chosen() and then clears the search. The signal carries no record, so a
 * receiver has to read the controller's selection. Hiding the widget clears the search as well.
 */
#include "entries/searchlist.h"
#include "controls/kbtextfieldcell.h"

#include "entries/searchfilter.h"
#include "platform/binder.h"
#include "platform/listcontroller.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

SearchList::SearchList(ListController *controller, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_field(new KBTextFieldCell)
    , m_table(new QTableView)
{
    setObjectName(name + QStringLiteral("SearchList"));
    m_field->setObjectName(name + QStringLiteral("SearchField"));
    m_field->setPlaceholderText(tr("Suchen"));
    m_field->setClearButtonEnabled(true);
    m_table->setObjectName(name + QStringLiteral("SearchTableView"));
    Binder::attachView(m_table, controller);
    // The lists are edited in the preferences; here a double click chooses.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setMinimumSize(320, 220);
    m_table->installEventFilter(this);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { SearchFilter::apply(*m_controller, text); });
    // Return in the field takes the first match unless a row is selected.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // When the filter leaves no row, there is still no selection afterwards, and choose()
        // returns without a signal.
        if (!m_controller->selectedObject())
            m_controller->setSelectionIndex(0);
        choose();
    });
    connect(m_table, &QAbstractItemView::doubleClicked, this, &SearchList::choose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    layout->addWidget(m_table);
    setFocusProxy(m_field);
}

void SearchList::choose()
{
    if (!m_controller->selectedObject())
        return;
    // Emitted before the search is cleared, so directly connected receivers see the selection as
    // it was made, before the list is rearranged.
    Q_EMIT chosen();
    // The choice shows the whole list again; the field follows.
    clearSearch();
}

void SearchList::clearSearch()
{
    if (m_field->text().isEmpty())
        return;
    // With the signal blocked, textChanged does not remove the filter; the explicit call below
    // does it, once.
    const QSignalBlocker blocker(m_field);
    m_field->clear();
    SearchFilter::apply(*m_controller, QString());
}

bool SearchList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // The key is used up here, so the table does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchList::hideEvent(QHideEvent *event)
{
    // The filter sits on the controller, not on this widget; left on, it would keep the list
    // narrowed for its other users.
    clearSearch();
    QWidget::hideEvent(event);
}
