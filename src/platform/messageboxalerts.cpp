#include "platform/messageboxalerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(AlertStyle style)
{
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

} // namespace

QMessageBox *MessageBoxAlerts::createMessageBox(const ShownAlert &alert)
{
    auto *box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(iconFor(alert.style));
    box->setWindowTitle(alert.title);
    box->setTextFormat(Qt::PlainText); // user texts (names, paths) are never markup
    box->setText(alert.text.isEmpty() ? alert.title : alert.text);
    box->setWindowModality(Qt::ApplicationModal);

    QPushButton *escape = nullptr;
    for (int i = 0; i < alert.buttons.size(); ++i) {
        // One role for all keeps the buttons in the order given; the index is the answer.
        QString label = alert.buttons.at(i);
        label.replace(QLatin1Char('&'), QLatin1String("&&")); // a label, not a mnemonic
        QPushButton *button = box->addButton(label, QMessageBox::ActionRole);
        button->setProperty("alertIndex", i);
        if (i == 0)
            box->setDefaultButton(button);
        if (!escape && alert.buttons.at(i) == QLatin1String("Abbrechen"))
            escape = button;
    }
    if (!escape && alert.buttons.size() == 1)
        escape = qobject_cast<QPushButton *>(box->buttons().constFirst());
    // Without an escape button the box can only be left by a choice.
    box->setEscapeButton(escape);
    return box;
}

int MessageBoxAlerts::present(const ShownAlert &alert)
{
    QMessageBox *box = createMessageBox(alert);
    box->exec();
    QAbstractButton *clicked = box->clickedButton();
    const int answer = clicked ? clicked->property("alertIndex").toInt() : NoButton;
    delete box;
    return answer;
}
