// The fields of "Einstellungen → DATEV" typed as the user does: they take digits only, as DATEV
// refuses a batch over any other character; the stored settings are read back afterwards.

#include "app/kolvarappdelegate.h"
#include "export/datevbatch.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/preferencepanel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// Every data row runs with a settings file, a delegate and a preference panel of its own. The
// row's text goes through real key events, and the result is checked three times: in the field, in
// the file and in what the export makes of it.
class TestDatevPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Named after the test function and its row, so no row reads what another one stored.
        m_file = m_dir.filePath(QString::fromUtf8(QTest::currentTestFunction()) +
                                QString::fromUtf8(QTest::currentDataTag()) + ".conf");
        QFile::remove(m_file);
        Settings::resetShared(m_file);
        m_delegate = std::make_unique<KolvarAppDelegate>(Settings::shared());
        m_prefs = std::make_unique<QXPreferencePanel>(m_delegate.get());
        m_prefs->show();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the panel was built on the delegate, and the
        // delegate on the shared settings.
        m_prefs.reset();
        m_delegate.reset();
        Settings::resetShared();
    }

    void fieldsTakeDigitsOnly_data();
    void fieldsTakeDigitsOnly();

private:
    QString m_file;
    QTemporaryDir m_dir;
    // Lives as long as the test object and is not cleared between rows, so its count of 0 covers
    // the rows before as well.
    ScriptedAlerts m_alerts;
    std::unique_ptr<KolvarAppDelegate> m_delegate;
    std::unique_ptr<QXPreferencePanel> m_prefs;
};

// `stored` is expected both in the field and in the settings. Example: of "10A0" the A is dropped
// and the digits around it stay, which gives "100".
void TestDatevPreferences::fieldsTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("contra account with a letter") << DatevSettingsKey::defaultAccount << "10A0"
                                                  << "100";
    QTest::newRow("contra account as a formula") << DatevSettingsKey::defaultAccount << "=1+1"
                                                 << "11";
    QTest::newRow("contra account of ten digits")
        << DatevSettingsKey::defaultAccount << "1234567890"
        << "123456789";
    QTest::newRow("length with a letter") << DatevSettingsKey::accountLength << "4a"
                                          << "4";
    QTest::newRow("length of two digits") << DatevSettingsKey::accountLength << "45"
                                          << "4";
    // The 3 is refused while it is typed, since the field is compared before Return is pressed.
    QTest::newRow("length below DATEV's") << DatevSettingsKey::accountLength << "3"
                                          << "";
    QTest::newRow("key 1 with a letter") << DatevSettingsKey::key1 << "3a"
                                         << "3";
    QTest::newRow("key 5 of five digits") << DatevSettingsKey::key5 << "47001"
                                          << "4700";
    QTest::newRow("key 6 emptied") << DatevSettingsKey::key6 << ""
                                   << "";
    QTest::newRow("expense key 2 of letters") << DatevSettingsKey::key2Expense << "acht"
                                              << "";
}

// Clicked to the pane through its toolbar, the field emptied and typed into: letters, signs
// and digits beyond the field's length are not taken, neither typed nor pasted.
void TestDatevPreferences::fieldsTakeDigitsOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // A value to start from: without it, a row that expects an empty text would also pass if the
    // field never wrote anything. The panel already exists here, so the 9 found in the field below
    // shows that it reads the settings later than at its construction.
    Settings::shared().setString(key, QStringLiteral("9"));
    auto *toolbar = m_prefs->findChild<QToolBar *>();
    QVERIFY(toolbar);
    QWidget *paneButton = nullptr;
    for (QAction *action : toolbar->actions())
        if (action->text() == QStringLiteral("DATEV"))
            paneButton = toolbar->widgetForAction(action);
    QVERIFY(paneButton);
    QTest::mouseClick(paneButton, Qt::LeftButton);
    QCOMPARE(m_prefs->currentPaneTitle(), QStringLiteral("DATEV"));
    // The field's object name is the settings key itself.
    auto *field = m_prefs->pane(QXPreferencePanel::Datev)->findChild<QLineEdit *>(key);
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("9"));
    field->setFocus();
    field->selectAll();
    // For "key 6 emptied" this is the whole edit, as no characters follow.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), stored);
    // The paste is refused as a whole: not even the 1 gets in, also where the field is empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("1x"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), stored);
    QCOMPARE(m_alerts.count(), 0);

    // Read back from the file as the next run and the DATEV export read it.
    QVERIFY(Settings::shared().synchronize());
    // A second object on the same file, opened after synchronize(), so the value comes from the
    // disk and not from the shared settings' memory.
    Settings again(m_file);
    // An emptied field must leave its key behind with an empty text, not take it out of the file.
    QVERIFY(again.contains(key));
    QCOMPARE(again.stringForKey(key), stored);
    const DatevSettings datev = DatevSettings::fromSettings(again);
    // The last branch takes every key not named before it, so a row with a further key needs a
    // branch of its own here.
    const QString read = key == DatevSettingsKey::defaultAccount  ? datev.defaultAccount
                         : key == DatevSettingsKey::accountLength ? datev.accountLength
                         : key == DatevSettingsKey::key1          ? datev.key1
                         : key == DatevSettingsKey::key5          ? datev.key5
                         : key == DatevSettingsKey::key6          ? datev.key6
                                                                  : datev.key2Expense;
    QCOMPARE(read, stored);
}

QTEST_MAIN(TestDatevPreferences)
#include "tst_datevpreferences.moc"
