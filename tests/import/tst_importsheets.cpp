#include "app/kolvarappdelegate.h"
#include "app/migration.h"
#include "import/csvimportsheet.h"
#include "import/importfeature.h"
#include "import/importpreviewsheet.h"
#include "importtesthelpers.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedpanels.h"
#include "entries/addcontroller.h"
#include "shell/mainwindow.h"
#include "shell/shellinstall.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(KOLVAR_TEST_DATA "/import/") + name;
}

// The delegate of the running program with one client whose first period is selected, and the
// imports installed beside a window.
struct SheetFixture
{
    SheetFixture(const QString &settingsPath, bool withPeriod = true)
        : settings(settingsPath)
        , delegate(settings)
        , feature(&window, delegate, settings)
    {
        settings.setFloat(QStringLiteral("prefs1Rate"), 19.0f);
        settings.setFloat(QStringLiteral("prefs2Rate"), 7.0f);
        auto client = std::make_shared<Client>();
        auto year = std::make_shared<Year>();
        auto period = std::make_shared<Thelist>();
        period->setItems(makeList<Item>());
        year->setThelists(makeList<Thelist>(withPeriod ? QList<ThelistPtr>{period} : QList<ThelistPtr>{}));
        client->setTheYears(makeList<Year>({year}));
        client->setAccounts(makeList<Account>({ImportFixture::account(QStringLiteral("8400"), QStringLiteral("Erlöse"))}));
        delegate.controllers().clients()->setContent(makeList<Client>({client}));
    }
    QList<ItemPtr> entries() const
    {
        const auto period = std::static_pointer_cast<Thelist>(delegate.listController()->selectedObject());
        return period ? *period->items() : QList<ItemPtr>();
    }

    Settings settings;
    ScriptedAlerts alerts;
    ScriptedPanels panels;
    QWidget window;
    KolvarAppDelegate delegate;
    ImportFeature feature;
};

} // namespace

// The imports as the user reaches them: the menu item and its sheet, and the files handed over
// from the desktop with their preview sheets.
class TestImportSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvFromTheMenu();
    void menuItemInTheMainWindow();
    void badCsvChangesNothing();
    void nothingOpensWithoutAPeriod_data();
    void nothingOpensWithoutAPeriod();
    void grandTotalHandOffOpensTheSheet();
    void moneyMoneyRowsGetTheirVatOnTheSheet();

private:
    QString conf() const
    {
        return m_dir.filePath(QStringLiteral("%1-%2.conf")
                                  .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                       QString::fromUtf8(QTest::currentDataTag())));
    }
    QTemporaryDir m_dir;
};

void TestImportSheets::csvFromTheMenu()
{
    SheetFixture f(conf());
    f.settings.setBool(QStringLiteral("csv2Check"), true);
    const QString csv = writeFile(m_dir, QStringLiteral("posten.csv"),
                                  "1.2.2016;R1;Papier;;B\xfcro;4930;B\xfcrobedarf;19;-11,90\n"
                                  "2.2.2016;R2;Honorar;RE-1;;8400;Erl\xf6se;19;1.190,00\n");
    for (int run = 0; run < 2; ++run) {
        f.feature.csvAction()->trigger();
        // The hint once, then the sheet with its options cleared.
        QCOMPARE(f.alerts.count(), 1);
        QVERIFY(f.settings.boolForKey(ImportFeature::firstCsvKey));
        QVERIFY(!f.settings.boolForKey(QStringLiteral("csv2Check")));
        CsvImportSheet *sheet = f.feature.csvSheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        auto *choose = sheet->findChild<QPushButton *>(QStringLiteral("loadCSV"));
        f.panels.answerCancel();
        choose->click();
        QVERIFY(sheet->isVisible());
        f.panels.answer(csv);
        choose->click();
        QVERIFY(!sheet->isVisible());
    }
    QCOMPARE(f.feature.csvAction()->objectName(), QStringLiteral("openCSVImport"));
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0]->text(ItemKey::group), QStringLiteral("Büro"));
    QCOMPARE(entries[1]->floatValue(ItemKey::finalAmountWithout), 1000.0);
}

void TestImportSheets::menuItemInTheMainWindow()
{
    Settings settings(conf());
    ScriptedAlerts alerts;
    KolvarAppDelegate delegate(settings);
    MainWindow window(&delegate);
    auto *entries = new AddController(delegate.controllers(), settings, &window);
    installShell(window, delegate, *entries);
    ImportFeature *feature = installImportFeature(window, delegate);
    QMenu *file = window.menu(QObject::tr("&Datei"));
    QVERIFY(file);
    QVERIFY(file->actions().contains(feature->csvAction()));
    QCOMPARE(feature->csvAction()->text(), QStringLiteral("Posten importieren …"));
    // No period yet: the menu item and every hand-off say so, and nothing opens (the stand-ins
    // replaced would say the import is not available).
    feature->csvAction()->trigger();
    for (const char *name : {"a.kolpro", "a.kollumo", "a.kolmm"})
        delegate.importers().importerFor(QString::fromLatin1(name))->importFile(fixture(QStringLiteral("grandtotal-xml.kolpro")));
    QCOMPARE(alerts.count(), 4);
    for (const ShownAlert &alert : alerts.shown())
        QCOMPARE(alert.text, QStringLiteral("Bitte wähle zuerst eine Abrechnung aus."));
    QVERIFY(!feature->csvSheet());
    QVERIFY(!feature->previewSheet());
}

void TestImportSheets::badCsvChangesNothing()
{
    SheetFixture f(conf());
    const QString csv = writeFile(m_dir, QStringLiteral("kaputt.csv"),
                                  "1.2.2016;R1;Papier;;B;1;A;19;-11,90\n31.02.2015;R;T;N;K;1;A;19;1\n");
    f.feature.importCsvFile(csv);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("kaputt.csv")));
    QVERIFY(f.alerts.last().text.contains(QStringLiteral("Zeile 2: Datum „31.02.2015“ ungültig")));
    QVERIFY(f.entries().isEmpty());
}

void TestImportSheets::nothingOpensWithoutAPeriod_data()
{
    QTest::addColumn<int>("program"); // -1: the CSV menu item
    QTest::newRow("csv") << -1;
    QTest::newRow("grandtotal") << int(ImportSession::Program::GrandTotal);
    QTest::newRow("moneymoney") << int(ImportSession::Program::MoneyMoney);
}

void TestImportSheets::nothingOpensWithoutAPeriod()
{
    QFETCH(int, program);
    SheetFixture f(conf(), false);
    if (program < 0)
        f.feature.csvAction()->trigger();
    else
        f.feature.importFile(ImportSession::Program(program), fixture(QStringLiteral("grandtotal-xml.kolpro")));
    QCOMPARE(f.alerts.count(), 1);
    QCOMPARE(f.alerts.last().title, QStringLiteral("Hinweis!"));
    QCOMPARE(f.alerts.last().text, QStringLiteral("Bitte wähle zuerst eine Abrechnung aus."));
    QVERIFY(!f.feature.csvSheet());
    QVERIFY(!f.feature.previewSheet());
}

void TestImportSheets::grandTotalHandOffOpensTheSheet()
{
    SheetFixture f(conf());
    const QString docs = m_dir.filePath(QStringLiteral("docs-gt"));
    QDir().mkpath(docs);
    f.settings.setString(QStringLiteral("prefsDocPath"), docs);
    f.settings.setBool(Migration::setupDoneKey, true);
    FileOpenDispatcher &opener = f.delegate.fileOpener();
    opener.setHandOffDelay(0);
    opener.setReady();
    f.alerts.answer(QStringLiteral("Einzelne Posten anlegen …"));
    opener.requestOpen(fixture(QStringLiteral("grandtotal-bin.kolpro")));
    QTRY_VERIFY(f.feature.previewSheet());
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->table()->rowCount(), 3);
    QCOMPARE(sheet->table()->item(2, 2)->text(), QStringLiteral("Muster GmbH | Beratung"));
    QVERIFY(!sheet->importButton()->isEnabled());
    QVERIFY(sheet->progressLabel()->isHidden());

    f.alerts.clear();
    sheet->dateChoice()->setCurrentIndex(2);
    Q_EMIT sheet->dateChoice()->activated(2); // the payment date: two invoices are unpaid
    QCOMPARE(f.alerts.last().title, QStringLiteral("Fehler!"));
    QTRY_COMPARE(sheet->dateChoice()->currentIndex(), 0);
    QVERIFY(!sheet->importButton()->isEnabled());
    sheet->dateChoice()->setCurrentIndex(1);
    Q_EMIT sheet->dateChoice()->activated(1);
    QVERIFY(sheet->importButton()->isEnabled());
    QVERIFY(!sheet->dateChoice()->isEnabled());
    sheet->accountChoice()->setCurrentIndex(1);
    Q_EMIT sheet->accountChoice()->activated(1);
    QCOMPARE(sheet->table()->item(0, 6)->text(), QStringLiteral("Erlöse"));
    sheet->importButton()->click();
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(ItemKey::accountNumber), QStringLiteral("8400"));
    QCOMPARE(entries[0]->value(ItemKey::date).toDateTime().toUTC().date(), QDate(2016, 2, 20));
}

void TestImportSheets::moneyMoneyRowsGetTheirVatOnTheSheet()
{
    SheetFixture f(conf());
    Importer *importer = f.delegate.importers().importerFor(QStringLiteral("/tmp/umsaetze.kolmm"));
    QVERIFY(importer);
    importer->importFile(fixture(QStringLiteral("moneymoney-bin.kolmm")));
    ImportPreviewSheet *sheet = f.feature.previewSheet();
    QVERIFY(sheet);
    auto *flag = qobject_cast<QCheckBox *>(sheet->table()->cellWidget(0, 4));
    auto *tag = qobject_cast<QComboBox *>(sheet->table()->cellWidget(0, 5));
    QVERIFY(flag && tag);
    flag->setChecked(true);
    tag->setCurrentIndex(1);
    Q_EMIT tag->activated(1);
    sheet->dateChoice()->setCurrentIndex(2);
    Q_EMIT sheet->dateChoice()->activated(2);
    sheet->importButton()->click();
    QTRY_VERIFY(!f.feature.previewSheet());
    const QList<ItemPtr> entries = f.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(bits(entries[0]->floatValue(ItemKey::expenseWithout)), bits(-100));
    QCOMPARE(entries[0]->value(ItemKey::image), Value::image(QStringLiteral("miniItemRedTax")));
}

QTEST_MAIN(TestImportSheets)
#include "tst_importsheets.moc"
