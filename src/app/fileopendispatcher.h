#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Importer;
class ImporterRegistry;
class Settings;

// Files handed to the program from the desktop (the file manager's "open with", the command
// line, a second start). A file that a registered importer takes by its extension (the exports
// of GrandTotal, MoneyMoney and Lumo) is handed to that import; every other file is refused with
// a hint to the File menu.
//
// Files may arrive before the database is loaded; they wait until setReady() and are then taken
// in the order they came, each arrival exactly once.
class FileOpenDispatcher : public QObject
{
    Q_OBJECT

public:
    static inline const QString kolProActionKey = QStringLiteral("isKolProAction");
    static inline const QString importFilePathKey = QStringLiteral("importFilePath");

    // Delay of the hand-off in a single-client installation, as the program runs it.
    static constexpr int defaultHandOffDelay = 1700;

    FileOpenDispatcher(Settings &settings, ImporterRegistry &importers, QObject *parent = nullptr);
    ~FileOpenDispatcher() override;

    // A file handed over from the desktop. Before setReady() it waits; afterwards it is taken
    // up from the event loop, after the files that came before it.
    void requestOpen(const QString &path);
    void requestOpen(const QStringList &paths);

    // The database is loaded: the waiting files are taken up from the event loop (so the
    // start-up that calls this finishes first). Calling it again changes nothing.
    void setReady();
    bool isReady() const { return m_ready; }
    // Files that arrived and have not been taken up yet.
    int pendingCount() const { return int(m_pending.size()); }

    // The delay of the hand-offs decided from now on, in milliseconds; tests shorten it.
    void setHandOffDelay(int ms) { m_handOffDelay = ms; }
    int handOffDelay() const { return m_handOffDelay; }

    // Decides on one file now: shows the alerts, writes the import settings and starts or
    // schedules the hand-off. True when the file was accepted for an import.
    bool openFile(const QString &path);

    // The hand-off of the file named by importFilePath (the start-up's, when it finds an
    // accepted file pending).
    void sendKolProNotification();

Q_SIGNALS:
    // A file was decided on (after its alert, before any delayed hand-off).
    void fileOpened(const QString &path, bool accepted);

private:
    void scheduleDrain();
    void drain();
    void handOff(const QString &path);

    Settings &m_settings;
    ImporterRegistry &m_importers;
    QStringList m_pending;
    bool m_ready = false;
    bool m_drainScheduled = false;
    bool m_draining = false;
    int m_handOffDelay = defaultHandOffDelay;
};
