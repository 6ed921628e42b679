#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Settings;

// The entry window's calculator as a pop-up: a share of the gross sum or the gross sum of a net
// amount, and the date shortcut. Its choices are kept in the settings; AddController does the
// work when "Übernehmen" or "Heute" is pressed.
class CalculatorPopup : public QFrame
{
    Q_OBJECT

public:
    CalculatorPopup(Settings &settings, QWidget *parent = nullptr);

    QLineEdit *netField() const { return m_net; }
    QLabel *signLabel() const { return m_sign; }
    QComboBox *modeChooser() const { return m_mode; }
    QComboBox *shareChooser() const { return m_share; }
    QLineEdit *customShareField() const { return m_custom; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *todayButton() const { return m_today; }

private:
    QComboBox *m_mode;
    QComboBox *m_share;
    QLineEdit *m_custom;
    QLabel *m_sign;
    QLineEdit *m_net;
    QPushButton *m_apply;
    QPushButton *m_today;
};
