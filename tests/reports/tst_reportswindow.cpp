#include "../journal/journaltesthelpers.h"
#include "model/recordkeys.h"
#include "platform/paths.h"
#include "platform/scriptedalerts.h"
#include "platform/scriptedlongwork.h"
#include "platform/scriptedpanels.h"

#include <QApplication>
#include <QChartView>
#include <QDateEdit>
#include <QProcess>
#include <QValueAxis>
#include "platform/settings.h"
#include "reports/reportswindowcontroller.h"
#include "statement/reportsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace JournalFixture;

class TestReportsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void filterThenChart();
    void previewWritesReport();
    void exportWorkbook();

private:
    // Runs the filter button and waits for the chart.
    void applyFilter(ReportsWindowController &window);

    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    QList<ItemPtr> m_entries;
};

void TestReportsWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestReportsWindow::init()
{
    m_settings = std::make_unique<Settings>(
        m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) + ".conf"));
    m_settings->setBool(ReportSettings::printCurrency, true);
    m_settings->setInteger(ReportSettings::currency, 5);
    ItemPtr rent = entry("Miete", day(2016, 3, 1), -250.5);
    rent->setValue(ItemKey::account, Value::text(QStringLiteral("Bank")));
    ItemPtr fee = entry("Gebühr", day(2016, 3, 2), -10);
    fee->setValue(ItemKey::account, Value::text(QStringLiteral("Bankkonto")));
    m_entries = {rent, fee, entry("Honorar", day(2015, 6, 1), 1000)};
}

void TestReportsWindow::applyFilter(ReportsWindowController &window)
{
    QTest::mouseClick(window.filterButton(), Qt::LeftButton);
    QVERIFY(window.isBusy());
    QTRY_VERIFY(!window.isBusy());
}

void TestReportsWindow::filterThenChart()
{
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2016, 1, 1), QDate(2016, 12, 31));
    window.setArray(m_entries, {"Bank", "Bankkonto"}, {});
    window.show();
    QVERIFY(!window.previewButton()->isEnabled());

    window.accountCheck()->setChecked(true);
    window.accountCombo()->setCurrentText(QStringLiteral("Bank"));
    applyFilter(window);
    QVERIFY(window.areButtonsEnabled());
    QVERIFY(window.exportButton()->isEnabled());
    QCOMPARE(window.filteredEntries().size(), 1);
    // Expense bars stand upright; the labels keep the sign.
    QCOMPARE(window.chartBars().at(0), QStringLiteral("250.500000"));
    QVERIFY2(window.chartText().contains(QStringLiteral("-250,50 Fr.")), qPrintable(window.chartText()));
    // The value axis reads amounts as the window does: "2.225,30", not "2225.3".
    QChart *chart = window.findChild<QChartView *>()->chart();
    auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->labelFormat(), QStringLiteral("%.2f"));
    QVERIFY(chart->localizeNumbers());
    QCOMPARE(chart->locale().toString(2225.3, 'f', 2), QStringLiteral("2.225,30"));

    // Begin after end: nothing, and every figure zero.
    window.beginEdit()->setDate(QDate(2017, 1, 1));
    applyFilter(window);
    QCOMPARE(window.chartTotals().count, 0);
    for (const QString &bar : window.chartBars())
        QCOMPARE(bar, QStringLiteral("0.000000"));
}

void TestReportsWindow::previewWritesReport()
{
    ScriptedLongWork longWork;
    ScriptedAlerts alerts;
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2015, 1, 1), QDate(2016, 12, 31));
    window.setArray(m_entries, {}, {});
    window.titleEdit()->setText(QStringLiteral("<Q1>"));
    applyFilter(window);
    window.preview(1);
    QTRY_VERIFY(!longWork.busy());
    QCOMPARE(longWork.labels(), QStringList{QStringLiteral("<Q1> wird erstellt …")});
    QVERIFY(window.previewPanel() && window.previewPanel()->isVisible());
    QFile file(window.pdfPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), window.currentPDFDocument());
    QCOMPARE(alerts.count(), 0);
    QTRY_VERIFY(!window.isBusy()); // the preview runs the filter again
}

void TestReportsWindow::exportWorkbook()
{
    ScriptedPanels panels;
    ScriptedAlerts alerts;
    ReportsWindowController window(*m_settings, {});
    window.setBeginDate(QDate(2015, 1, 1), QDate(2016, 12, 31));
    window.setArray(m_entries, {}, {});
    window.show();
    applyFilter(window);
    // A quarter typed as the user does, its title holding a "/".
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const auto &[edit, text] : {std::pair{window.beginEdit(), "01.01.2016"},
                                     std::pair{window.endEdit(), "31.03.2016"}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QCOMPARE(window.beginEdit()->date(), QDate(2016, 1, 1));
    QCOMPARE(window.endEdit()->date(), QDate(2016, 3, 31));
    window.titleEdit()->setText(QStringLiteral("Q1/2016"));
    applyFilter(window);
    QCOMPARE(window.filteredEntries().size(), 2);

    panels.answerCancel();
    QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    QCOMPARE(panels.last().title, QStringLiteral("Excel Datei Exportieren"));
    QCOMPARE(panels.last().proposedName, QStringLiteral("Q1-2016"));
    QCOMPARE(panels.last().allowedExtensions, QStringList{"xlsx"});
    QVERIFY(!window.isBusy()); // cancel restores the result area

    const QString path = m_dir.filePath(panels.last().proposedName + QStringLiteral(".xlsx"));
    panels.answer(path);
    QTest::mouseClick(window.exportButton(), Qt::LeftButton);
    QVERIFY(QFile::exists(path));
    QCOMPARE(alerts.count(), 0);
    QVERIFY(!window.isBusy());
    // The title cell keeps the "/"; the quarter's entries and no other.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path,
                                          QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished());
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY2(strings.contains(QStringLiteral("Q1/2016")), qPrintable(strings.left(300)));
    QVERIFY(strings.contains(QStringLiteral("Miete")));
    QVERIFY(!strings.contains(QStringLiteral("Honorar")));
}

QTEST_MAIN(TestReportsWindow)
#include "tst_reportswindow.moc"
