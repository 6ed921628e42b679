#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class FeatureActions;
class QMainWindow;
class QToolBar;
class Settings;

// The main window's toolbar: the items of the user's arrangement (or the default order), each
// triggering its feature action; "Symbolleiste anpassen …" edits and stores the arrangement.
class ToolbarController : public QObject
{
    Q_OBJECT

public:
    ToolbarController(QMainWindow *window, FeatureActions *features, Settings &settings);

    QToolBar *toolbar() const { return m_toolbar; }
    QStringList identifiers() const { return m_identifiers; }
    // Shows the arrangement and stores it.
    void setIdentifiers(const QStringList &identifiers);
    // The dialog that edits the arrangement.
    void customize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Titles beside the icons where the window is wide enough for all items, else below them,
    // else icons alone: no item ever hides behind the overflow button.
    void fitToWindow();
    // The width all items need in `style`, measured once per arrangement and look.
    int widthFor(Qt::ToolButtonStyle style);

    QToolBar *m_toolbar;
    FeatureActions *m_features;
    Settings &m_settings;
    QStringList m_identifiers;
    QHash<int, int> m_widths;
};
