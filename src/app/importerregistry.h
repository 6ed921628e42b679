#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// An import of another program's export files, reached from files opened on the desktop.
class Importer
{
public:
    virtual ~Importer() = default;
    // The program whose files it takes ("GrandTotal"), as the messages name it.
    virtual QString programName() const = 0;
    // The extensions it takes, as the exporting program writes them ("kolpro").
    virtual QStringList extensions() const = 0;
    // Shows the import of the file (its preview or sheet).
    virtual void importFile(const QString &path) = 0;
};

// The imports by the extensions they take; the imports subsystem registers its importers here.
class ImporterRegistry
{
public:
    void add(std::unique_ptr<Importer> importer);
    // Replaces the importer of the same program, if there is one.
    void replace(std::unique_ptr<Importer> importer);
    // The importer of a file by its extension as written ("kolpro", not "KOLPRO"), or null.
    Importer *importerFor(const QString &path) const;
    QList<Importer *> importers() const;

private:
    std::vector<std::unique_ptr<Importer>> m_importers;
};

// Stands for an import that this version of the program does not have: it says so instead of
// leaving the user wondering why nothing happened.
class UnavailableImporter : public Importer
{
public:
    UnavailableImporter(const QString &program, const QString &extension)
        : m_program(program)
        , m_extension(extension)
    {}
    QString programName() const override { return m_program; }
    QStringList extensions() const override { return {m_extension}; }
    void importFile(const QString &path) override;

private:
    QString m_program;
    QString m_extension;
};
