// The print settings of the preferences ("Steuern", group "Drucken"), the currency pop-up and the
// "Geduld!" hint ("Allgemein"), clicked as the user does; the stored setting is checked after
// each click.

#include "app/controllertree.h"
#include "app/kolvarappdelegate.h"
#include "app/entrysettings.h"
#include "export/workbookdump.h"
#include "journal/journalcontroller.h"
#include "journal/journalsettings.h"
#include "journal/journaltesthelpers.h"
#include "journal/journalwindow.h"
#include "journal/yearreports.h"
#include "model/client.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"
#include "platform/settings.h"
#include "print/printtestsupport.h"
#include "shell/preferencepanel.h"
#include "statement/amounttext.h"
#include "statement/statementcontroller.h"
#include "statement/statementfixture.h"
#include "statement/voranmeldungwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// Drives the preference panel with simulated clicks and key presses and follows each choice into
// the shared Settings and from there into the journal and statement windows. Before each test or
// data row, init() builds a fresh settings file, delegate and panel, and cleanup() takes the panel
// and delegate down again. The simpler tests compare a control with its stored key. The two larger
// ones build a ControllerTree and controllers on the same Settings object, so a choice made in the
// panel reaches windows, PDFs and the workbook. The temporary directory and the scripted alerts
// last for the whole class.
class TestPrintPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the old file goes before resetShared() opens that path, and the delegate
    // is built on Settings::shared() only after the reset, so that it works with this test's
    // store.
    void init()
    {
        // Sends the standard writable locations to Qt's test directories, so a run leaves the
        // user's own files alone.
        QStandardPaths::setTestModeEnabled(true);
        // Function name plus row tag gives each row its own file, for example "printBoxesopen
        // items.conf". Tests without rows have a null tag, which adds nothing to the name.
        const QString file = m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) +
                                            QString::fromUtf8(QTest::currentDataTag()) + ".conf");
        QFile::remove(file);
        Settings::resetShared(file);
        m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
        m_prefs = std::make_unique<QXPreferencePanel>(m_delegate.get());
        m_prefs->show();
    }
    // The panel holds a raw pointer to the delegate, so it has to go first. Qt Test calls this
    // after a failed check too.
    void cleanup()
    {
        m_prefs.reset();
        m_delegate.reset();
    }

    // Each key serves twice: as the object name of the check box and as the settings key it
    // writes.
    void printBoxes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("sign") << "prefsPrintCurrency" << "Währungszeichen drucken";
        QTest::newRow("open items") << "showUnpaidOption" << "Offene Posten ausweisen";
        QTest::newRow("comment") << "prefsPrintWithComment"
                                 << "Kommentar unter der Bezeichnung drucken";
        QTest::newRow("unshortened") << "prefsPrintUnshortened" << "Texte ungekürzt drucken";
    }
    // Takes one box from unset to true to false. The starting state relies on the empty settings
    // file from init().
    void printBoxes()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        m_prefs->changePanes(QXPreferencePanel::Taxes);
        QCOMPARE(m_prefs->currentPaneTitle(), QStringLiteral("Steuern"));
        auto *box = m_prefs->pane(QXPreferencePanel::Taxes)->findChild<QCheckBox *>(key);
        QVERIFY(box);
        QCOMPARE(box->text(), label);
        QVERIFY(!box->isChecked());
        // Clicks near the left edge, where the tick mark sits. The default click position is the
        // widget's centre, which can lie beyond the label when the layout stretches the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(Settings::shared().boolForKey(key));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!Settings::shared().boolForKey(key));
        // An unset key also reads as false, so this shows that unticking stores an explicit false
        // and does not just leave the key absent.
        QVERIFY(Settings::shared().contains(key));
    }

    // The stored number is the item's index: 0 for "Datum", 1 for "Belegnummer". Up and Down
    // change the item without opening the list.
    void sortOrder()
    {
        auto *sort = m_prefs->pane(QXPreferencePanel::Taxes)
                         ->findChild<QComboBox *>(QStringLiteral("prefsTabSortOrder"));
        QVERIFY(sort);
        QCOMPARE(sort->count(), 2);
        QCOMPARE(sort->itemText(0), QStringLiteral("Datum"));
        QCOMPARE(sort->itemText(1), QStringLiteral("Belegnummer"));
        sort->setFocus();
        QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(Settings::shared().integerForKey(QStringLiteral("prefsTabSortOrder")), 1);
        QTest::keyClick(sort, Qt::Key_Up);
        QCOMPARE(Settings::shared().integerForKey(QStringLiteral("prefsTabSortOrder")), 0);
    }

    // Item i of the pop-up stores index i, which prints sign i.
    void currencyItems()
    {
        auto *currency = m_prefs->pane(QXPreferencePanel::Taxes)
                             ->findChild<QComboBox *>(QStringLiteral("prefsCurrency"));
        QVERIFY(currency);
        const QStringList signs = AmountText::currencySigns();
        // The pop-up and AmountText's list of signs are matched by position, so an item added to
        // one needs its partner in the other.
        QCOMPARE(currency->count(), signs.size());
        QCOMPARE(currency->currentIndex(), 0);
        currency->setFocus();
        // Index 0 was checked above, so the loop starts at 1 and each Down moves one item on. At i
        // = 2 the store must hold 2 and the text must end in "(£)", the sign AmountText gives for
        // 2.
        for (int i = 1; i < currency->count(); ++i) {
            QTest::keyClick(currency, Qt::Key_Down);
            const qint64 stored = Settings::shared().integerForKey(QStringLiteral("prefsCurrency"));
            QCOMPARE(stored, qint64(i));
            QVERIFY(currency->currentText().endsWith(
                QStringLiteral("(%1)").arg(AmountText::currencySign(stored))));
        }
        // The loop ends on the last item. Other tests press End to choose francs and so depend on
        // this one staying last.
        QCOMPARE(currency->currentText(), QStringLiteral("Schweizer Franken (Fr.)"));
        // A setting made elsewhere is shown.
        Settings::shared().setInteger(QStringLiteral("prefsCurrency"), 2);
        // No events are processed in between, so the panel has to follow a change in Settings
        // synchronously.
        QCOMPARE(currency->currentText(), QStringLiteral("Pfund (£)"));
    }

    void swissFrancsInTheYearReportAndWorkbook_data()
    {
        QTest::addColumn<bool>("openItems");
        QTest::newRow("open items shown") << true;
        QTest::newRow("open items off") << false;
    }
    // The sign and the open items chosen here are what the year's report and workbook print.
    void swissFrancsInTheYearReportAndWorkbook()
    {
        // Both choices are made in the panel first; the journal is then built on the same
        // settings, so the report and workbook can only match if they read the stored values.
        QFETCH(bool, openItems);
        QWidget *taxes = m_prefs->pane(QXPreferencePanel::Taxes);
        auto *currency = taxes->findChild<QComboBox *>(QStringLiteral("prefsCurrency"));
        QVERIFY(currency);
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_End);
        QCOMPARE(currency->currentText(), QStringLiteral("Schweizer Franken (Fr.)"));
        QStringList boxes{QStringLiteral("prefsPrintCurrency")};
        if (openItems)
            boxes << QStringLiteral("showUnpaidOption");
        for (const QString &key : std::as_const(boxes)) {
            auto *box = taxes->findChild<QCheckBox *>(key);
            QVERIFY(box);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(Settings::shared().boolForKey(key));
        }

        using namespace JournalFixture;
        Settings &settings = Settings::shared();
        settings.setBool(EntrySettings::firstStepsDone, true);
        // True means "no hint", so the "Geduld!" hint does not come up when the preview is
        // clicked.
        settings.setBool(JournalSettings::patience, true);
        ControllerTree tree(settings);
        auto client = std::make_shared<Client>();
        // One paid entry of 1190 and one unpaid of 595, both on account 8400, which is added
        // below. The unpaid one gives the open items something to show.
        client->setTheYears(makeList<Year>({year(
            QStringLiteral("2015"),
            {period(QStringLiteral("März"),
                    {entry(QStringLiteral("Honorar"), day(2015, 3, 2), 1190, 190, 1, "8400"),
                     unpaid(entry(QStringLiteral("Beratung"), day(2015, 3, 9), 595, 95, 1,
                                  "8400"))})})}));
        client->setAccounts(makeList<Account>({account("8400", "Erlöse")}));
        tree.clients()->setContent(makeList<Client>({client}));
        tree.years()->setSelectionIndex(0);
        ScriptedLongWork longWork;
        ScriptedPanels panels;
        QWidget mainWindow;
        // Declared after the tree, the scripted helpers and the main window, so it is destroyed
        // before the objects it was given or works with.
        JournalController journal(tree, settings, &mainWindow);
        journal.openJournalWindow();
        JournalWindow *window = journal.journalWindow();
        QVERIFY(window);
        QCOMPARE(window->currencyPopUp()->currentText(), QStringLiteral("Fr."));

        QTest::mouseClick(window->kindButton(YearReports::Turnover), Qt::LeftButton);
        QTest::mouseClick(window->previewButton(), Qt::LeftButton);
        // Runs the event loop until the work has finished; the PDF is read only after that.
        QTRY_VERIFY(!longWork.busy());
        const QString report =
            PrintTest::Pdf(journal.currentPDFDocument(YearReports::Turnover)).allText();
        // 1190 + 595 = 1785: the turnover counts the unpaid entry in both rows. Only the "Offene
        // Posten" text below depends on the row.
        QVERIFY2(report.contains(QStringLiteral("1.785,00 Fr.")), qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("€")));
        QCOMPARE(report.contains(QStringLiteral("Offene Posten")), openItems);

        settings.setInteger(JournalSettings::exportKind, 5);
        // The bool is formatted as a number, so the rows write 2015-1.xlsx and 2015-0.xlsx and
        // neither can read the other's workbook.
        const QString workbook = m_dir.filePath(QStringLiteral("2015-%1.xlsx").arg(openItems));
        // The path has to be ready before the click, because the export asks for it while it runs.
        panels.answer(workbook);
        QTest::mouseClick(window->exportButton(), Qt::LeftButton);
        QTRY_VERIFY(!longWork.busy());
        // The alerts are shared by the whole class and init() does not reset them, so an alert
        // from an earlier test counts here as well.
        QCOMPARE(m_alerts.count(), 0);
        const QJsonObject cells =
            WorkbookDump::read(workbook).value(QStringLiteral("cells")).toObject();
        // Without this, an empty dump would pass the row that expects no open items.
        QVERIFY(!cells.isEmpty());
        bool open = false;
        // Looks through the cells by their text, so the test does not depend on where the sheet
        // puts the line.
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            open = open || it.value().toObject().value(QStringLiteral("value")).toString() ==
                               QStringLiteral("davon offen:");
        }
        QCOMPARE(open, openItems);
        window->close();
    }

    // "Berichte" and "Voranmeldung", opened before the sign is chosen here, show the new sign at
    // once, and the statement the window shows is made again with it.
    void openWindowsFollowTheCurrency()
    {
        Settings &settings = Settings::shared();
        settings.setBool(EntrySettings::firstStepsDone, true);
        // Set directly here, since only the pop-up is under test. The statement checks below look
        // for a sign after the amounts, so printing it must be on.
        settings.setBool(QStringLiteral("prefsPrintCurrency"), true);
        settings.setBool(JournalSettings::patience, true);
        ControllerTree tree(settings);
        auto client = std::make_shared<Client>();
        auto march = std::make_shared<Thelist>();
        march->setValue(ThelistKey::title, Value::text(QStringLiteral("März")));
        march->setItems(makeList<Item>(
            {StatementFixture::makeEntry({2, true, 1, 1190, 190, false, 2, "Honorar", "1"})}));
        auto year = std::make_shared<Year>();
        year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2015")));
        year->setThelists(makeList<Thelist>({march}));
        client->setTheYears(makeList<Year>({year}));
        tree.clients()->setContent(makeList<Client>({client}));
        ScriptedLongWork longWork;
        ScriptedPanels panels;
        QWidget mainWindow;
        JournalController journal(tree, settings, &mainWindow);
        StatementController statement(tree, settings, &mainWindow);
        journal.action(QStringLiteral("journalButton"))->trigger();
        statement.action(QStringLiteral("voranmeldungButton"))->trigger();
        QComboBox *reports = journal.journalWindow()->currencyPopUp();
        QComboBox *filing = statement.voranmeldungWindow()->currencyPopUp;
        QVERIFY(journal.journalWindow()->isVisible());
        QVERIFY(statement.voranmeldungWindow()->isVisible());
        // The statement once the window has made it.
        const auto statementText = [&] {
            // Waits for both the refresh and the long work, at most five seconds. On a timeout the
            // text is empty, so a check that a sign is present fails.
            const bool settled = QTest::qWaitFor(
                [&] { return !statement.isRefreshing() && !longWork.busy(); }, 5000);
            return settled ? PrintTest::Pdf(statement.currentPDF()).allText() : QString();
        };
        QCOMPARE(reports->currentText(), QStringLiteral("€"));
        QCOMPARE(filing->currentText(), QStringLiteral("€"));
        QVERIFY(statementText().contains(QStringLiteral(",00 €")));

        m_prefs->changePanes(QXPreferencePanel::Taxes);
        auto *currency = m_prefs->pane(QXPreferencePanel::Taxes)
                             ->findChild<QComboBox *>(QStringLiteral("prefsCurrency"));
        QVERIFY(currency);
        currency->setFocus();
        QTest::keyClick(currency, Qt::Key_End);
        QCOMPARE(currency->currentText(), QStringLiteral("Schweizer Franken (Fr.)"));
        // The pop-ups are compared at once, without waiting; only the statement needs time to be
        // made again.
        QCOMPARE(reports->currentText(), QStringLiteral("Fr."));
        QCOMPARE(filing->currentText(), QStringLiteral("Fr."));
        const QString francs = statementText();
        // This comes before the check for "€" on purpose: an empty text would pass that one but
        // fails here.
        QVERIFY2(francs.contains(QStringLiteral(",00 Fr.")), qPrintable(francs.left(600)));
        QVERIFY(!francs.contains(QStringLiteral("€")));

        // Home returns to index 0, the euro, which shows that the open windows follow a second
        // change too.
        QTest::keyClick(currency, Qt::Key_Home);
        QCOMPARE(reports->currentText(), QStringLiteral("€"));
        QCOMPARE(filing->currentText(), QStringLiteral("€"));
        QVERIFY2(m_alerts.count() == 0, qPrintable(m_alerts.last().text));
        journal.journalWindow()->close();
        statement.voranmeldungWindow()->close();
    }

    // The box shows the hint's state; the stored key means "no hint".
    void patienceHint()
    {
        // The meaning is inverted: with the key unset the box is ticked, unticking stores true and
        // ticking again stores false.
        auto *box = m_prefs->pane(QXPreferencePanel::General)
                        ->findChild<QCheckBox *>(JournalSettings::patience);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Hinweis „Geduld!“ vor Jahresberichten zeigen"));
        QVERIFY(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(Settings::shared().boolForKey(JournalSettings::patience));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!Settings::shared().boolForKey(JournalSettings::patience));
    }

    // Every pane is wide enough for the whole toolbar: no item hides in its overflow menu.
    void everyPaneShowsTheWholeToolbar()
    {
        auto *toolbar = m_prefs->findChild<QToolBar *>();
        QVERIFY(toolbar);
        for (int tag = 0; tag < QXPreferencePanel::PaneCount; ++tag) {
            m_prefs->changePanes(tag);
            // Lets the resize and the new toolbar layout take effect before visibility is read.
            QCoreApplication::processEvents();
            for (QAction *action : toolbar->actions()) {
                // Actions without text, such as separators, have no labelled button to check.
                if (action->text().isEmpty())
                    continue;
                QWidget *button = toolbar->widgetForAction(action);
                // QToolBar hides the widgets that do not fit and moves them to its extension menu,
                // so a hidden button means the pane is too narrow. It also needs the panel itself
                // to be shown, as init() does.
                QVERIFY2(button && button->isVisible(),
                         qPrintable(QStringLiteral("pane %1: „%2“").arg(tag).arg(action->text())));
            }
        }
    }

private:
    QTemporaryDir m_dir;
    ScriptedAlerts m_alerts;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    // Declared after the delegate it points to, so the default destruction order also removes the
    // panel first.
    std::unique_ptr<QXPreferencePanel> m_prefs;
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestPrintPreferences)
#include "tst_printpreferences.moc"
