/*
 * Keeps the attachments of records and their information panel in step. A picked, dropped or
 * scanned file takes one route: the documents folder is checked, AttachmentStore copies the file
 * under a name from AttachmentName, and the record's filePath gets the stored path.
 * changeProperties() then hands the selected record's path to the panel state, which sends the
 * texts first and the preview after them. MyObjectDatei writes to an entry itself, while
 * MyObjectFile keeps a list of File records that follows a parent controller. A failed copy ends
 * the route before any record is touched.
 */
#include "attachments/attachmentcontrollers.h"
#include "attachments/attachmentinfo.h"

#include "attachments/attachmentopening.h"
#include "attachments/attachmentpath.h"
#include "attachments/attachmentstore.h"
#include "model/file.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "platform/alerts.h"
#include "platform/panels.h"

#include <QFileInfo>
#include <QTimer>

// --- AttachmentPanelState ----------------------------------------------------------------------

AttachmentPanelState::AttachmentPanelState(int previewSide, QObject *parent)
    : QObject(parent)
    , m_side(previewSide)
{
    connect(&m_previewer, &AttachmentPreviewer::ready, this,
            [this](const QString &path, const QImage &image) {
                // A result may belong to a path shown earlier, or to a file that a later show()
                // found missing; either is dropped, so an old preview can't replace the current
                // image.
                if (path == m_path && m_info.state == AttachmentInfo::State::Present)
                    Q_EMIT previewChanged(path, image);
            });
}

void AttachmentPanelState::show(const QString &path)
{
    m_path = path;
    // The one guard decides before anything of the file is read: a file in an earlier
    // documents folder shows as the user's own, one elsewhere shows nothing of itself.
    const AttachmentPath::Checked checked =
        AttachmentPath::check(path, AttachmentPath::Allow::FilesAndFolders);
    // Every verdict but Outside goes on to forPath, which itself tells an empty path and a missing
    // file from a present one.
    m_info = checked.verdict == AttachmentPath::Verdict::Outside ? AttachmentInfo::outside()
                                                                 : AttachmentInfo::forPath(path);
    // Sent once path and info are both set, so a receiver reading them gets a matching pair.
    Q_EMIT infoChanged();
    switch (m_info.state) {
    case AttachmentInfo::State::Empty:
        // The pending request is given up before the state image goes out, as no preview is wanted
        // for this path.
        m_previewer.cancel();
        Q_EMIT previewChanged(path, attachmentStateImage(QStringLiteral("dropIt")));
        break;
    case AttachmentInfo::State::Missing:
    case AttachmentInfo::State::Outside:
        m_previewer.cancel();
        Q_EMIT previewChanged(path, attachmentStateImage(QStringLiteral("No")));
        break;
    case AttachmentInfo::State::Present:
        // The side is in points and the previewer gets pixels: 256 at a ratio of 1.5 asks for 384.
        // A changed ratio counts from the next show() on.
        m_previewer.request(path, qRound(m_side * m_ratio));
        break;
    }
}

// --- MyObjectDatei -----------------------------------------------------------------------------

MyObjectDatei::MyObjectDatei(ListController *items, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_panel(new AttachmentPanelState(previewSide, this))
{
    // With nothing selected the panel keeps what it showed last.
    connect(m_items, &ListController::selectionChanged, this, [this] {
        if (selectedEntry())
            changeProperties();
    });
    // An attachment given elsewhere (a file dropped on the entry's row) shows at once.
    connect(m_items, &ListController::objectChanged, this,
            [this](const RecordPtr &record, const QString &key) {
                // A null record or an empty key is taken as a change that may concern the selected
                // entry. Changes to other fields are passed over, so editing a text doesn't
                // request the preview again.
                const RecordPtr entry = selectedEntry();
                if (entry && (!record || record == entry) &&
                    (key.isEmpty() || key == ItemKey::filePath))
                    changeProperties();
            });
    // An entry selected before the connections were made sends no signal here, so the panel is
    // filled by hand.
    if (selectedEntry())
        changeProperties();
}

RecordPtr MyObjectDatei::selectedEntry() const
{
    return m_items->selectedObject();
}

void MyObjectDatei::viewReceivedDroppedFiles(const QStringList &paths)
{
    if (!selectedEntry() || paths.isEmpty())
        return;
    if (!AttachmentStore().checkFolder())
        return;
    attach(paths.first());
}

void MyObjectDatei::selectFile()
{
    if (!selectedEntry())
        return;
    // Checked before the panel opens, so the call ends here rather than after a file was chosen.
    if (!AttachmentStore().checkFolder())
        return;
    const QStringList chosen = Panels::current().open(OpenPanel());
    if (chosen.isEmpty())
        return;
    attach(chosen.first());
}

void MyObjectDatei::attach(const QString &sourcePath)
{
    // Read again because the caller's check was made before the open panel ran. This one pointer
    // then serves the name, the value and the signal, so all three concern the same entry.
    const RecordPtr entry = selectedEntry();
    if (!entry)
        return;
    // misc1 serves as the receipt number: "R/12" with "/a/scan.pdf" at second 1700000000 gives
    // "R12_scan_1700000000.pdf".
    const AttachmentName name = AttachmentName::forEntry(entry->text(ItemKey::misc1), sourcePath);
    const QString stored = AttachmentStore().copyOrAlert(sourcePath, name);
    if (stored.isEmpty())
        return; // alerted; the entry keeps the file it had
    m_items->setValue(entry, ItemKey::filePath, Value::text(stored));
    Q_EMIT copied(entry, stored);
    changeProperties();
}

void MyObjectDatei::revealFile()
{
    if (const RecordPtr entry = selectedEntry())
        AttachmentOpening::reveal(entry->text(ItemKey::filePath));
}

void MyObjectDatei::openFile()
{
    if (const RecordPtr entry = selectedEntry())
        AttachmentOpening::open(entry->text(ItemKey::filePath));
}

void MyObjectDatei::changeProperties()
{
    // Without an entry the path is empty, which turns the button off and shows the empty state.
    // The button signal goes out only on a change, but the panel is refreshed on each call, since
    // the file may have changed under the same path.
    const RecordPtr entry = selectedEntry();
    const QString path = entry ? entry->text(ItemKey::filePath) : QString();
    const bool enabled = !path.isEmpty();
    if (enabled != m_infoEnabled) {
        m_infoEnabled = enabled;
        Q_EMIT infoButtonEnabledChanged(enabled);
    }
    m_panel->show(path);
}

bool MyObjectDatei::storeScan(const RecordPtr &entry, const QString &scanPath)
{
    if (!entry)
        return false;
    const AttachmentStore store;
    const QString folder = QFileInfo(scanPath).absolutePath();
    // Both failing steps end through this one alert, which names the folder the scan still lies
    // in, and return its false.
    const auto keep = [&] {
        Alerts::current().run(
            "Fehler!", UiText::verbatim(QStringLiteral("Der Scan konnte nicht gespeichert "
                                                       "werden. Er liegt weiterhin im Ordner "
                                                       "„%1“.")
                                            .arg(folder)));
        return false;
    };
    if (!store.checkFolder())
        return keep();
    // Uses copy() instead of copyOrAlert(), leaving the message about a failed copy to keep().
    const Result<QString> stored = store.copy(scanPath, AttachmentName::forList(scanPath));
    if (!stored.ok())
        return keep();
    m_items->setValue(entry, ItemKey::filePath, Value::text(stored.value));
    Q_EMIT copied(entry, stored.value);
    // Refreshes the panel for the entry selected now, which need not be the one that got the scan.
    changeProperties();
    return true;
}

// --- MyObjectFile ------------------------------------------------------------------------------

MyObjectFile::MyObjectFile(ListController *lists, QObject *parent)
    : QObject(parent)
    , m_files(new ListController(this))
    , m_panel(new AttachmentPanelState(previewSide, this))
{
    // A null record or one of another type fails the cast and yields an empty list reference.
    setUp(lists, [](const RecordPtr &record) -> RecordListRef {
        if (auto list = std::dynamic_pointer_cast<Thelist>(record))
            return list->files();
        return RecordListRef();
    });
}

MyObjectFile::MyObjectFile(ListController *parent, ListController::ChildList files, QObject *owner)
    : QObject(owner)
    , m_files(new ListController(this))
    , m_panel(new AttachmentPanelState(previewSide, this))
{
    setUp(parent, std::move(files));
}

void MyObjectFile::setUp(ListController *parent, ListController::ChildList files)
{
    m_files->setObjectClass<File>();
    m_files->setContentFromParent(parent, std::move(files));
    ListController::Column icon;
    icon.image = [](const Record &) {
        // Loaded at the first call and then shared by the rows of every controller made here.
        static const QImage clip(QStringLiteral(":/controls/tableAtachmentTemplate.svg"));
        return clip;
    };
    // Under the title: the name the file has in the documents folder, and its size.
    ListController::Column title(FileKey::fileTitle, tr("Titel"), Value::Kind::Text, {}, true);
    title.subtitle1 = [](const Record &record) {
        return QFileInfo(record.text(FileKey::filePath)).fileName();
    };
    title.subtitle2 = [](const Record &record) {
        const QString stored = record.text(FileKey::filePath);
        if (stored.isEmpty())
            return QString();
        // Only a file inside the documents folder is looked at.
        const AttachmentPath::Checked checked = AttachmentPath::check(stored);
        if (checked.verdict == AttachmentPath::Verdict::Missing)
            return AttachmentInfo::missingText();
        if (checked.verdict != AttachmentPath::Verdict::Inside)
            return QString();
        // Measures the resolved path the check has passed, not the stored text.
        return AttachmentInfo::sizeText(QFileInfo(checked.resolved).size());
    };
    // The order matters: editTitle stands for column 1, so the title must stay second.
    m_files->setColumns({icon, title});
    connect(m_files, &ListController::selectionChanged, this, &MyObjectFile::changeProperties);
    changeProperties();
}

void MyObjectFile::startTitleEditing(const RecordPtr &file)
{
    // A file that isn't among the arranged rows has no cell to edit, so no signal is sent.
    const qsizetype row = m_files->indexOfArrangedObject(file);
    if (row != ListController::NotFound)
        Q_EMIT editTitle(int(row));
}

void MyObjectFile::viewReceivedDroppedFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !m_files->canAdd())
        return;
    const AttachmentStore store;
    if (!store.checkFolder())
        return;
    const QString source = paths.first();
    const QString stored = store.copyOrAlert(source, AttachmentName::forList(source));
    if (stored.isEmpty())
        return; // alerted; nothing added, the selected attachment unchanged
    // The title comes from the stored copy: "/a/Beleg.pdf" kept as "1700000000_Beleg.pdf" is
    // titled "1700000000_Beleg".
    const QString title = QFileInfo(stored).completeBaseName();

    if (const RecordPtr file = m_files->selectedObject()) {
        m_files->setValue(file, FileKey::filePath, Value::text(stored));
        m_files->setValue(file, FileKey::fileTitle, Value::text(title));
        // The panel follows 300 ms later, while title editing is asked for at once. It then shows
        // whatever is selected at that time; with this object as context the call lapses if the
        // controller is destroyed first.
        QTimer::singleShot(300, this, &MyObjectFile::changeProperties);
        startTitleEditing(file);
        return;
    }
    const RecordPtr file = m_files->newObject();
    // Path and title are set before the record joins the list, so its row never appears without
    // them.
    file->setValue(FileKey::filePath, Value::text(stored));
    file->setValue(FileKey::fileTitle, Value::text(title));
    m_files->addObject(file);
    // Rearranged before the row is looked up, because editTitle carries a row number that a later
    // sort could turn into another file's.
    m_files->rearrangeObjects();
    startTitleEditing(file);
}

void MyObjectFile::selectFile()
{
    if (!m_files->canAdd())
        return;
    const AttachmentStore store;
    if (!store.checkFolder())
        return;
    const QStringList chosen = Panels::current().open(OpenPanel());
    if (chosen.isEmpty())
        return;
    const QString source = chosen.first();
    const QString stored = store.copyOrAlert(source, AttachmentName::forList(source));
    if (stored.isEmpty())
        return;
    const RecordPtr file = m_files->newObject();
    file->setValue(FileKey::filePath, Value::text(stored));
    // Here the title comes from the chosen file, so "/a/Beleg.pdf" is titled "Beleg", without the
    // seconds in the stored name.
    file->setValue(FileKey::fileTitle, Value::text(QFileInfo(source).completeBaseName()));
    m_files->addObject(file);
    startTitleEditing(file);
    changeProperties();
}

void MyObjectFile::revealFile()
{
    if (const RecordPtr file = m_files->selectedObject())
        AttachmentOpening::reveal(file->text(FileKey::filePath));
}

void MyObjectFile::openFile()
{
    if (const RecordPtr file = m_files->selectedObject())
        AttachmentOpening::open(file->text(FileKey::filePath));
}

void MyObjectFile::changeProperties()
{
    // Unlike in MyObjectDatei, losing the selection also leads here and puts the panel into its
    // empty state.
    const RecordPtr file = m_files->selectedObject();
    m_panel->show(file ? file->text(FileKey::filePath) : QString());
}

// --- MyObjectFileYear --------------------------------------------------------------------------

MyObjectFileYear::MyObjectFileYear(ListController *years, QObject *parent)
    : MyObjectFile(
          years,
          [](const RecordPtr &record) -> RecordListRef {
              // The cast to Year is the only difference from the period's list; everything else is
              // inherited.
              if (auto year = std::dynamic_pointer_cast<Year>(record))
                  return year->files();
              return RecordListRef();
          },
          parent)
{}
