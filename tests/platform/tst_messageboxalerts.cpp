/*
 * Checks the QMessageBox made from an alert: its buttons and their order, the answer it returns,
 * and the wrapping of long words. The layout and wrapping tests build the box with
 * createMessageBox() and show it without a modal loop. The test of the answers goes through
 * Alerts::current().run(), which blocks until the box is closed, so the action that closes it must
 * be queued beforehand.
 */
#include "platform/messageboxalerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `act` on the message box once it is up; the alert's modal loop runs meanwhile.
void whenBoxShown(const std::function<void(QMessageBox *)> &act, int attempts = 200)
{
    // Looks every 10 ms, up to 201 times with the default, so for about two seconds. The timer
    // fires only inside an event loop, here the alert's own. The lambda holds a copy of `act`, but
    // what `act` captured by reference must outlive the wait.
    QTimer::singleShot(10, [act, attempts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            act(box);
        else if (attempts > 0)
            whenBoxShown(act, attempts - 1);
    });
}

// Compares the raw button text, in which a literal ampersand would be doubled; returns null when
// no button matches.
QPushButton *buttonLabelled(QMessageBox *box, const QString &label)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == label)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

class TestMessageBoxAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void answers_data();
    void answers();
    void longWordBreaks_data();
    void longWordBreaks();
};

void TestMessageBoxAlerts::layout_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("escape"); // empty: Escape does not end the box

    // "Abbrechen" takes Escape wherever it stands in the list, and a lone button takes it too;
    // with several buttons and no "Abbrechen", none does.
    QTest::newRow("delete or cancel") << QStringList{"Löschen", "Abbrechen"} << "Abbrechen";
    QTest::newRow("cancel is default") << QStringList{"Abbrechen", "Bearbeiten"} << "Abbrechen";
    QTest::newRow("single OK") << QStringList{"OK"} << "OK";
    QTest::newRow("three") << QStringList{"OK", "Anzeigen", "Als Mailanhang verschicken …"} << "";
    QTest::newRow("two without cancel")
        << QStringList{"Ja, ich mache meine Fehler selber",
                       "Nein, bei mir sind immer die anderen Schuld"}
        << "";
}

void TestMessageBoxAlerts::layout()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, escape);

    // The tags in the text must show up literally, hence the check for plain text below.
    const ShownAlert alert{
        QStringLiteral("Posten löschen"),
        QStringLiteral("Diese Aktion kann nicht rückgängig gemacht werden.\n\n<b>x</b>"), buttons,
        AlertStyle::Critical};
    std::unique_ptr<QMessageBox> box(MessageBoxAlerts::createMessageBox(alert));
    QCOMPARE(box->windowTitle(), alert.title);
    QCOMPARE(box->text(), alert.text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->defaultButton()->text(), buttons.first());
    // Without an escape button this yields an empty string, which matches the empty column of such
    // rows.
    QCOMPARE(box->escapeButton() ? box->escapeButton()->text() : QString(), escape);

    // Left to right in the order given.
    box->show();
    // The button positions read below are settled only once the box has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Starts below zero so that a first button at x = 0 still passes.
    int previousX = -1;
    for (const QString &label : buttons) {
        QPushButton *button = buttonLabelled(box.get(), label);
        QVERIFY2(button, qPrintable(label));
        // Measured in the box's coordinates, as a button's own position is relative to its parent
        // widget.
        const int x = button->mapTo(box.get(), QPoint(0, 0)).x();
        QVERIFY2(x > previousX, qPrintable(label));
        previousX = x;
    }
    // Showing lets QMessageBox guess an escape button; it must not guess one.
    QCOMPARE(box->escapeButton() ? box->escapeButton()->text() : QString(), escape);
}

void TestMessageBoxAlerts::answers_data()
{
    QTest::addColumn<QString>("action"); // "click:<label>", "return", "escape"
    QTest::addColumn<int>("expected");

    // The expected number is the index in the list passed to run(): "Importieren …" is 0,
    // "Abbrechen" 1, "Sichern & Schließen" 2.
    QTest::newRow("default clicked") << "click:Importieren …" << 0;
    QTest::newRow("cancel clicked") << "click:Abbrechen" << 1;
    QTest::newRow("Return takes the default") << "return" << 0;
    QTest::newRow("Escape cancels") << "escape" << 1;
    QTest::newRow("label with ampersand") << "click:Sichern & Schließen" << 2;
}

void TestMessageBoxAlerts::answers()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    MessageBoxAlerts alerts;
    Alerts::setCurrent(&alerts);
    // Filled by the queued action, so the comparison at the end also shows that it met the right
    // box.
    QString seenTitle;
    whenBoxShown([&](QMessageBox *box) {
        seenTitle = box->windowTitle();
        if (action == QLatin1String("return")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // Drops the six characters of "click:".
            const QString label = action.mid(6);
            for (QAbstractButton *button : box->buttons()) {
                // Qt takes a single "&" in a button text as a shortcut mark, so a literal one is
                // stored as "&&"; it is undone here on a copy of the text.
                if (button->text().replace(QLatin1String("&&"), QLatin1String("&")) == label)
                    button->click();
            }
        }
    });
    const int answer =
        Alerts::current().run("Achtung!", "Möchtest du die Datenbank wirklich importieren?",
                              {"Importieren …", "Abbrechen", "Sichern & Schließen"});
    QCOMPARE(answer, expected);
    QCOMPARE(seenTitle, QStringLiteral("Achtung!"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBoxAlerts::longWordBreaks_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("200 letters") << QString(200, QLatin1Char('W'));
    QTest::newRow("long path") << QStringLiteral("/home/anna/Dokumente/Kolvar/Belege/2024/") +
                                      QString(120, QLatin1Char('a')) + QStringLiteral(".pdf");
    // Each of these letters is a surrogate pair, so the word has 200 QChars, and a break after an
    // odd number of them would split a letter.
    QTest::newRow("letters beyond the basic plane")
        << QString::fromUtf8("\xF0\x9D\x90\x80").repeated(100);
    // Here each letter is an "a" followed by a separate mark, which a break must not detach.
    QTest::newRow("combining marks") << QString::fromUtf8("a\xCC\x88").repeated(100);
}

// A long word quoted in an alert wraps within the box: no part of the text is cut off at its
// edge, and nothing of it is lost or changed.
void TestMessageBoxAlerts::longWordBreaks()
{
    QFETCH(QString, word);
    const ShownAlert alert{QStringLiteral("Fehler!"),
                           QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(word),
                           {QStringLiteral("OK")},
                           AlertStyle::Critical};
    std::unique_ptr<QMessageBox> box(MessageBoxAlerts::createMessageBox(alert));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The object name QMessageBox itself gives to the label holding its text.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QVERIFY(box->rect().contains(label->geometry()));
    // For a wrapping label the minimum width is set by the widest piece that cannot be broken; if
    // that exceeds the label's width, the text is cut off.
    QVERIFY2(label->minimumSizeHint().width() <= label->width(),
             qPrintable(QStringLiteral("needs %1, has %2")
                            .arg(label->minimumSizeHint().width())
                            .arg(label->width())));
    // The wrapped lines must also fit in height at the width the label really got.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    // U+200B, the zero-width space, is an invisible place to break a line; with these removed, the
    // text must equal the original.
    QCOMPARE(box->text().remove(QChar(0x200B)), alert.text);
    // Surrogate pairs and combining marks are never parted from their letter.
    const QString shown = box->text();
    // Starts at 1 because the character before is looked at; a break at the very end has no
    // following character and passes.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        if (shown.at(i) == QChar(0x200B)) {
            QVERIFY(!shown.at(i - 1).isHighSurrogate());
            QVERIFY(i + 1 == shown.size() || !shown.at(i + 1).isMark());
        }
    }
}

QTEST_MAIN(TestMessageBoxAlerts)
#include "tst_messageboxalerts.moc"
