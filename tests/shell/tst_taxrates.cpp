// The VAT rates of "Einstellungen → Steuern" typed as the user does, and an entry at that rate
// stored afterwards through the entry window.

#include "app/januarybook.h"
#include "entries/addcontroller.h"
#include "entries/entrysession.h"
#include "app/entrysettings.h"
#include "entries/entrytesthelpers.h"
#include "entries/entrywindow.h"
#include "model/recordkeys.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/mainwindow.h"
#include "shell/preferencepanel.h"
#include "shell/programfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

class TestTaxRates : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetHome(QStringLiteral("rates.conf")); }
    void cleanup() { stopProgram(); }

    void secondRateTyped_data();
    void secondRateTyped();

private:
    // Year 2026 with the period "Januar", selected.
    void makeJanuary();
    ThelistPtr january() const;
};

void TestTaxRates::makeJanuary()
{
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    const ThelistPtr period = makeJanuary2026(*m_delegate->currentClient());
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(period));
}

ThelistPtr TestTaxRates::january() const
{
    return m_delegate->currentClient()->theYears()->first()->thelists()->first();
}

void TestTaxRates::secondRateTyped_data()
{
    // The rate was 16 before; `rate` is what the settings hold after the text was typed and the
    // field left with Enter (none: no rate).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("hasRate");
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("shown");
    QTest::newRow("emptied") << "" << false << 0.0f << "";
    QTest::newRow("7") << "7" << true << 7.0f << "7";
    QTest::newRow("5,5") << "5,5" << true << 5.5f << "5,5";
    QTest::newRow("7 %") << "7 %" << true << 16.0f << "16";
    QTest::newRow("abc") << "abc" << true << 16.0f << "16";
    QTest::newRow("-1") << "-1" << true << 16.0f << "16";
}

void TestTaxRates::secondRateTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, hasRate);
    QFETCH(float, rate);
    QFETCH(QString, shown);
    startProgram(installShellAlone);
    m_window->show();
    m_alerts->clear();
    makeJanuary();
    Settings &settings = Settings::shared();
    settings.setFloat(EntrySettings::rate2, 16.0f);

    // Strg+, then "Steuern" in the toolbar.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
    QXPreferencePanel *prefs = m_window->preferences();
    QTRY_VERIFY(prefs->isVisible());
    auto *toolbar = prefs->findChild<QToolBar *>();
    QVERIFY(toolbar);
    QWidget *taxes = nullptr;
    for (QAction *action : toolbar->actions())
        if (action->text() == QStringLiteral("Steuern"))
            taxes = toolbar->widgetForAction(action);
    QVERIFY(taxes);
    QTest::mouseClick(taxes, Qt::LeftButton);
    QCOMPARE(prefs->currentPaneTitle(), QStringLiteral("Steuern"));

    auto *field =
        prefs->pane(QXPreferencePanel::Taxes)->findChild<QLineEdit *>(EntrySettings::rate2);
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("16"));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(settings.contains(EntrySettings::rate2), hasRate);
    if (hasRate)
        QCOMPARE(settings.floatForKey(EntrySettings::rate2), rate);
    QCOMPARE(field->text(), shown);
    // The first rate is not touched by the second's field.
    QCOMPARE(settings.floatForKey(EntrySettings::rate1), 19.0f);
    QCOMPARE(m_alerts->count(), 0);
    prefs->close();

    // An income of 107 with VAT at the second rate.
    settings.setBool(EntrySettings::setVatAutomatically, true);
    settings.setBool(EntrySettings::setTaxAutomatically, true);
    m_entries->action(QStringLiteral("addItem"))->trigger();
    EntryWindow *window = m_entries->entryWindow();
    QVERIFY(window && window->isVisible());
    QTest::keyClicks(window->titleField(), QStringLiteral("Fachbuch"));
    QTest::mouseClick(window->incomeButton(), Qt::LeftButton);
    QTest::keyClicks(window->sumField(), QStringLiteral("107"));
    // The first rate is set; Down chooses the second.
    window->taxTagChooser()->setFocus();
    QTest::keyClick(window->taxTagChooser(), Qt::Key_Down);
    // A day of the period: no question about the date.
    window->dateField()->selectAll();
    QTest::keyClicks(window->dateField(), QStringLiteral("15.01.2026"));
    QTest::mouseClick(window->storeButton(), Qt::LeftButton);

    if (!hasRate) {
        // No rate: refused, never calculated at 0 %; Esc then drops the new entry.
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, EntryMessages::errorTitle);
        QCOMPARE(m_alerts->last().text, EntryMessages::missingRate);
        QVERIFY(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(january()->items()->size(), 0);
        return;
    }
    QCOMPARE(m_alerts->count(), 0);
    QVERIFY(!window->isVisible());
    QCOMPARE(january()->items()->size(), 1);
    const ItemPtr entry = january()->items()->first();
    QCOMPARE(entry->integerValue(ItemKey::taxTag), 2);
    QCOMPARE(entry->floatValue(ItemKey::taxPerecent), double(rate));
    // The VAT at the rate typed, in the single-precision steps of the calculation.
    const float hundredfold = 107.0f * 100.0f;
    const float net = hundredfold / (100.0f + rate);
    const float vat = 107.0f - net;
    QCOMPARE(bits(entry->floatValue(ItemKey::taxFeePay)), bits(vat));
}

QTEST_MAIN(TestTaxRates)
#include "tst_taxrates.moc"
