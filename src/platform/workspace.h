#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Opening web pages, files and other programs. The program installs the desktop implementation
// at start; tests install the recording one so nothing is opened for real.
class Workspace
{
public:
    Workspace() = default;
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    virtual ~Workspace();

    // The installed service; without one, the desktop's.
    static Workspace &current();
    // Installs `workspace` (not owned; nullptr uninstalls) and returns the one it replaces.
    static Workspace *setCurrent(Workspace *workspace);

    // Each answers whether the desktop took the request; none blocks.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;
    // Starts `program` (a name found on PATH or a path) detached from this process.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {}) = 0;
};

// The desktop's browser, file handlers and process start.
class DesktopWorkspace final : public Workspace
{
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};

// The tests' workspace: records every request and answers with the configured results.
// Installs itself while it lives.
class RecordingWorkspace final : public Workspace
{
public:
    struct Request
    {
        enum Kind { Url, File, Program } kind;
        QString target;
        QStringList arguments;
    };

    RecordingWorkspace();
    ~RecordingWorkspace() override;

    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;

    const QList<Request> &requests() const { return m_requests; }
    Request last() const
    {
        return m_requests.isEmpty() ? Request{Request::Url, {}, {}} : m_requests.last();
    }
    void clear() { m_requests.clear(); }

    bool urlResult = true;
    bool fileResult = true;
    // A program is started only when it is found on PATH (or is an executable path), as the
    // desktop's start would; set to false to make every start fail.
    bool programResult = true;

private:
    QList<Request> m_requests;
    Workspace *m_previous = nullptr;
};
