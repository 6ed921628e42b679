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

// A run of this many characters without a blank is broken where the line ends.
constexpr int longestUnbroken = 30;
constexpr QChar zeroWidthSpace(0x200B);

// The text with an invisible break opportunity between the characters of every long run without
// blanks (a path, a long word quoted from a file): the box wraps at words only and cut such a run
// off at its edge. Pairs of surrogates and combining marks stay with their letter.
QString breakable(const QString &text)
{
    QString result;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QStringView run = QStringView(text).sliced(runStart, i - runStart);
        if (run.size() <= longestUnbroken) {
            result += run;
        } else {
            for (qsizetype k = 0; k < run.size(); ++k) {
                result += run.at(k);
                const bool last = k + 1 == run.size();
                if (!last && !run.at(k).isHighSurrogate() && !run.at(k + 1).isMark())
                    result += zeroWidthSpace;
            }
        }
        if (i < text.size())
            result += text.at(i);
        runStart = i + 1;
    }
    return result;
}

} // namespace

QMessageBox *MessageBoxAlerts::createMessageBox(const ShownAlert &alert)
{
    auto *box = new QMessageBox(QApplication::activeWindow());
    box->setIcon(iconFor(alert.style));
    box->setWindowTitle(alert.title);
    box->setTextFormat(Qt::PlainText); // user texts (names, paths) are never markup
    box->setText(breakable(alert.text.isEmpty() ? alert.title : alert.text));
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
