/*
 * Puts a live text filter between the list of entries and a table, and passes the row selected in
 * the table back to the list as its selection. showDetails reads the entry from the list and not
 * from the table, so that selection has to be in place before it is called. It fills the detail
 * dialog without opening it. Opening it, and reacting to the reveal and open buttons and to the
 * main close button, is left to code that reaches the widgets through the accessors.
 */
#include "journal/searchdialog.h"
#include "controls/kbtextfieldcell.h"

#include "journal/entrysearchfilter.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "platform/listcontroller.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Members are initialised in the order the class declares them, so m_detail has to stay declared
// before the label and the two buttons that take it as parent. The dialog does not take ownership
// of entries, which must stay alive as long as the dialog uses it.
SearchDialog::SearchDialog(ListController *entries, QWidget *parent)
    : QDialog(parent)
    , m_entries(entries)
    , m_filter(new EntrySearchFilter(this))
    , m_searchField(new KBTextFieldCell(this))
    , m_table(new QTableView(this))
    , m_indicator(new QProgressBar(this))
    , m_closeButton(new QPushButton(tr("Schließen"), this))
    , m_detail(new QDialog(this))
    , m_detailText(new QLabel(m_detail))
    , m_revealButton(new QPushButton(tr("Im Ordner zeigen"), m_detail))
    , m_openButton(new QPushButton(tr("Öffnen"), m_detail))
{
    setObjectName(QStringLiteral("searchWindow"));
    setWindowTitle(tr("Suche"));
    setWindowModality(Qt::WindowModal);
    resize(900, 600);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Suchen"));
    m_searchField->setClearButtonEnabled(true);
    connect(m_searchField, &QLineEdit::textChanged, m_filter, &EntrySearchFilter::setSearchText);
    m_filter->setSourceModel(entries);
    m_table->setObjectName(QStringLiteral("searchTableView"));
    // setModel gives the table a new selection model, so the connection to selectionModel()
    // further down has to come after this call. Setting another model later would need that
    // connection made again.
    m_table->setModel(m_filter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The table shows the filtered rows; the list keeps the selection of the entries themselves.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Single selection leaves at most one record here. When the selection is cleared the list
        // stays empty, and the entries' own selection is cleared with it.
        QList<RecordPtr> records;
        for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
            records << row.data(ListController::RecordRole).value<RecordPtr>();
        m_entries->setSelectedObjects(records);
    });
    m_indicator->setObjectName(QStringLiteral("searchIndicator"));
    // Equal limits make the bar show activity without a measure of progress.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_searchField);
    layout->addWidget(m_indicator);
    layout->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);

    m_detail->setObjectName(QStringLiteral("detailWindow"));
    m_detail->setWindowTitle(tr("Posten"));
    m_detail->setWindowModality(Qt::WindowModal);
    // Titles and comments are free text; as plain text, a "<b>" in them is shown literally instead
    // of being read as markup.
    m_detailText->setTextFormat(Qt::PlainText);
    m_detailText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_revealButton->setObjectName(QStringLiteral("revealButton"));
    m_openButton->setObjectName(QStringLiteral("openButton"));
    auto *closeDetail = new QPushButton(tr("Schließen"), m_detail);
    closeDetail->setObjectName(QStringLiteral("closeDetailButton"));
    connect(closeDetail, &QPushButton::clicked, m_detail, &QDialog::accept);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->addWidget(m_detailText);
    auto *detailButtons = new QHBoxLayout;
    detailButtons->addWidget(m_revealButton);
    detailButtons->addWidget(m_openButton);
    detailButtons->addStretch();
    detailButtons->addWidget(closeDetail);
    detailLayout->addLayout(detailButtons);
}

void SearchDialog::showDetails()
{
    const RecordPtr record = m_entries->selectedObject();
    // With nothing selected the dialog keeps the text and button states of the previous call.
    if (!record)
        return;
    // The cast gives null for a record that is not an Item. Date and sum then stay empty, while
    // the other lines still come from the record's own texts.
    const auto item = std::dynamic_pointer_cast<Item>(record);
    const QString filePath = record->text(ItemKey::filePath);
    QStringList lines;
    const auto line = [&lines](const QString &label, const QString &value) {
        lines << label + QStringLiteral(": ") + value;
    };
    line(tr("Datum"), item ? item->dateString() : QString());
    line(tr("Bezeichnung"), record->text(ItemKey::title));
    line(tr("Summe"), item ? item->sumString() : QString());
    line(tr("Nummer"), record->text(ItemKey::number));
    line(tr("Beleg"), record->text(ItemKey::misc1));
    line(tr("Kategorie"), record->text(ItemKey::group));
    line(tr("Konto"), record->text(ItemKey::accountNumber) + QLatin1Char(' ')
                          + record->text(ItemKey::account));
    line(tr("Kommentar"), record->text(ItemKey::comment));
    // Shows just the last part of the path, so "/a/b/beleg.pdf" appears as "beleg.pdf".
    line(tr("Datei"), filePath.isEmpty() ? tr("keine") : QFileInfo(filePath).fileName());
    m_detailText->setText(lines.join(QLatin1Char('\n')));
    // Both buttons depend on a path being stored with the entry; whether the file exists is not
    // checked here.
    m_revealButton->setEnabled(!filePath.isEmpty());
    m_openButton->setEnabled(!filePath.isEmpty());
}
