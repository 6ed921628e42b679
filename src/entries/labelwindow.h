#pragma once

#include <QDialog>

class Drawer;
class QComboBox;
class QPushButton;
class QToolButton;

// The year window and the period window: a label chosen from a pop-up. "OK" (or Enter) asks to
// take it; Esc and the close button leave the window, and the controller then undoes what the
// opening made. The help button opens a drawer with the window's help; "Notiz …" asks for the
// note page of the record.
class LabelWindow : public QDialog
{
    Q_OBJECT

public:
    LabelWindow(const QString &name, const QString &title, const QString &prompt,
                const QString &help, QWidget *parent);

    QComboBox *popUp() const { return m_popUp; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *noteButton() const { return m_note; }
    QToolButton *helpButton() const { return m_helpButton; }
    Drawer *helpDrawer() const { return m_helpDrawer; }

    // The labels offered and the one shown, without telling anyone of the change.
    void setLabels(const QStringList &labels, const QString &current);

    // Leaves the window as Esc does.
    void reject() override;

Q_SIGNALS:
    // "OK" or Enter with the label shown.
    void okRequested(const QString &label);
    // The user chose a label in the pop-up.
    void labelChosen(const QString &label);
    // Esc, the close button or a quit: the window goes without "OK".
    void left();
    void noteRequested(QWidget *anchor);

private:
    QComboBox *m_popUp;
    QPushButton *m_ok;
    QPushButton *m_note;
    QToolButton *m_helpButton;
    Drawer *m_helpDrawer;
};
