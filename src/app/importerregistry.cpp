/*
 * Owns the importers of other programs' files and picks one for a path by its extension. The
 * registry keeps them in order of registration and hands out plain pointers, so one kept across
 * replace() can point to a destroyed importer. UnavailableImporter answers a request with a notice
 * and never reads the file.
 */
#include "app/importerregistry.h"

#include "platform/alerts.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QObject>

Q_LOGGING_CATEGORY(lcImporters, "kolvar.import")

void ImporterRegistry::add(std::unique_ptr<Importer> importer)
{
    if (importer)
        m_importers.push_back(std::move(importer));
}

// A null importer changes nothing. When no entry has the same program name, the new one is
// appended, so it is registered either way.
void ImporterRegistry::replace(std::unique_ptr<Importer> importer)
{
    if (!importer)
        return;
    for (std::unique_ptr<Importer> &existing : m_importers) {
        if (existing->programName() == importer->programName()) {
            existing = std::move(importer);
            return;
        }
    }
    add(std::move(importer));
}

Importer *ImporterRegistry::importerFor(const QString &path) const
{
    // Compared as written: the exporting programs write their extensions in lower case.
    const QString extension = QFileInfo(path).suffix();
    // The first match in order of registration wins. suffix() is the part after the last dot:
    // "a.b.kolpro" gives "kolpro".
    for (const std::unique_ptr<Importer> &importer : m_importers) {
        if (importer->extensions().contains(extension))
            return importer.get();
    }
    return nullptr;
}

QList<Importer *> ImporterRegistry::importers() const
{
    QList<Importer *> result;
    for (const std::unique_ptr<Importer> &importer : m_importers)
        result.append(importer.get());
    return result;
}

void UnavailableImporter::importFile(const QString &path)
{
    qCInfo(lcImporters) << m_program << "import requested for" << path;
    Alerts::current().run(
        "Hinweis!",
        UiText(QObject::tr("Der %1 Import steht in dieser Version von Kolvar noch nicht "
                                     "zur Verfügung. Die Datei „%2“ wurde nicht importiert.")
                             .arg(m_program, QFileInfo(path).fileName())),
        {"OK"});
}
