// The "Voranmeldung" window on a 1024×700 screen and a 1600×1000 one, opened as after the first
// start (help panel shown): every amount of the payments and of the booking is in view, whole,
// and closing the help panel gives its room to the figures.

#include "statement/statementcontroller.h"
#include "statement/statementsettings.h"
#include "statement/voranmeldungwindow.h"
#include "statementfixture.h"

#include "app/controllertree.h"
#include "app/entrysettings.h"
#include "model/client.h"
#include "model/year.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/settings.h"
#include "shell/offscreenscreens.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Where the field's text would not show whole: outside the visible part of the scrolled page,
// or wider than the field. Empty when it shows.
QString hiddenPart(QLineEdit *field, QScrollArea *scroller)
{
    const QRect inView(field->mapTo(scroller->viewport(), QPoint()), field->size());
    if (!scroller->viewport()->rect().contains(inView)) {
        return QStringLiteral("%1 at %2,%3 %4×%5 outside the view of %6×%7")
            .arg(field->objectName())
            .arg(inView.x())
            .arg(inView.y())
            .arg(inView.width())
            .arg(inView.height())
            .arg(scroller->viewport()->width())
            .arg(scroller->viewport()->height());
    }
    // The frame and the line edit's own margins take a few points on either side.
    const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
    if (field->text().isEmpty() || textWidth + 12 > field->width())
        return QStringLiteral("%1 holds „%2“ in %3 points").arg(field->objectName(),
                                                             field->text()).arg(field->width());
    return {};
}

} // namespace

class TestVoranmeldungFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void amountsInViewWhenOpened_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1024×700") << QStringLiteral("small");
        QTest::newRow("1600×1000") << QStringLiteral("large");
    }
    void amountsInViewWhenOpened()
    {
        QFETCH(QString, screen);
        QScreen *target = screenNamed(screen);
        QVERIFY2(target, "the offscreen screens of main() are missing");
        const QRect area = target->availableGeometry();

        Settings settings(m_dir.filePath(screen + QStringLiteral(".conf")));
        settings.setBool(EntrySettings::firstStepsDone, true);
        // As the first start leaves it.
        settings.setBool(StatementSettings::alwaysShowHelp, true);
        ControllerTree tree(settings);
        ThelistPtr period = StatementFixture::period(QStringLiteral("März"),
                                                     StatementFixture::journal());
        // Large amounts, booked: every field holds a long text.
        period->setValue(ThelistKey::payment, Value::fromFloat(1234567.89f));
        period->setValue(ThelistKey::additionalPayment, Value::fromFloat(-234567.5f));
        period->setValue(ThelistKey::rePayment, Value::fromFloat(345678.25f));
        period->setValue(ThelistKey::taxBool, Value::fromBool(true));
        auto year = std::make_shared<Year>();
        year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
        year->setThelists(makeList<Thelist>({period}));
        auto client = std::make_shared<Client>();
        client->setTheYears(makeList<Year>({year}));
        const RecordList<Client> clients = makeList<Client>({client});
        tree.clients()->setContent(clients);
        ScriptedLongWork longWork;
        ScriptedAlerts alerts;

        QWidget mainWindow;
        mainWindow.setGeometry(QRect(area.topLeft() + QPoint(10, 10), QSize(900, 600)));
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        QCOMPARE(mainWindow.screen(), target);
        StatementController controller(tree, settings, &mainWindow);

        // Toolbar "Voranmeldung".
        controller.action(QStringLiteral("voranmeldungButton"))->trigger();
        VoranmeldungWindow *window = controller.voranmeldungWindow();
        QTRY_VERIFY(!controller.isRefreshing() && !longWork.busy() && !window->isBusy());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->screen(), target);
        QVERIFY(window->helpPanel->isVisible());
        QVERIFY2(area.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1×%2").arg(window->width()).arg(window->height())));
        auto *scroller = window->findChild<QScrollArea *>(QStringLiteral("figuresScroller"));
        QVERIFY(scroller);
        QCOMPARE(window->tabPaymentField->text(), QStringLiteral("1.234.567,88"));

        const QList<QLineEdit *> amounts{window->tabPaymentField,     window->tabAdditionalPayField,
                                         window->tabRepaymentField,   window->tabBalanceField,
                                         window->zahlungFieldBuchung, window->erstattungFieldBuchung,
                                         window->saldoFieldBuchung};
        const auto allShown = [&] {
            for (QLineEdit *field : amounts) {
                const QString hidden = hiddenPart(field, scroller);
                QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
            }
            // Nothing scrolled sideways out of view.
            QCOMPARE(scroller->horizontalScrollBar()->value(), 0);
            QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
        };
        allShown();
        if (QTest::currentTestFailed())
            return;

        // "Hilfe" closed: the room goes to the figures, the window narrows only to what they
        // want; opened and closed again, it comes back to that width.
        const int withHelp = window->width();
        QTest::mouseClick(window->taxHelpButton, Qt::LeftButton);
        QTRY_VERIFY(!window->helpPanel->isVisible());
        const int without = window->width();
        QVERIFY(without <= withHelp);
        QVERIFY2(without >= std::min(withHelp, 980), qPrintable(QString::number(without)));
        allShown();
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(window->taxHelpButton, Qt::LeftButton);
        QTRY_VERIFY(window->helpPanel->isVisible());
        QVERIFY(area.contains(window->frameGeometry()));
        QTest::mouseClick(window->taxHelpButton, Qt::LeftButton);
        QTRY_VERIFY(!window->helpPanel->isVisible());
        QCOMPARE(window->width(), without);
        window->close();
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char *argv[])
{
    return execOnScreens<TestVoranmeldungFit>(argc, argv, R"({"screens": [
            {"name": "large", "x": 1024, "y": 0, "width": 1600, "height": 1000},
            {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 700}]})");
}

#include "tst_voranmeldungfit.moc"
