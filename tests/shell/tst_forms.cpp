#include "formserver.h"
#include "platform/scriptedalerts.h"
#include "platform/settings.h"
#include "shell/feedbackcontroller.h"
#include "shell/formpost.h"
#include "shell/shellsettings.h"
#include "shell/subscribeform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The feedback form and the newsletter subscription against a local web service.
class TestForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void feedbackChecks_data();
    void feedbackChecks();
    void feedbackArrivesIntact();
    void feedbackAnswers_data();
    void feedbackAnswers();
    void withoutWebAddressNothingIsSent_data();
    void withoutWebAddressNothingIsSent();
    void newsletter_data();
    void newsletter();

private:
    // Sends the form and waits for its outcome; returns the ticks of a timer meanwhile.
    int sendAndWait(QPushButton *send, const std::function<bool()> &done);

    std::unique_ptr<ScriptedAlerts> m_alerts;
    QTemporaryDir m_dir;
};

void TestForms::init()
{
    const QString file = m_dir.filePath(QStringLiteral("forms.conf"));
    QFile::remove(file);
    Settings::resetShared(file);
    m_alerts = std::make_unique<ScriptedAlerts>();
}

void TestForms::cleanup()
{
    m_alerts.reset();
}

int TestForms::sendAndWait(QPushButton *send, const std::function<bool()> &done)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();
    send->click();
    // The request runs in the background: the form's button waits for it.
    if (!done())
        [&] {
            QVERIFY(!send->isEnabled());
        }();
    if (!QTest::qWaitFor(done, 10000))
        qWarning("the form did not finish");
    return ticks;
}

void TestForms::feedbackChecks_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("subject");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("alert"); // empty: sent
    QTest::addColumn<QString>("email");
    QTest::newRow("9 characters") << "123456789" << 1 << "ich@x.de"
                                  << "Please write at least some words. Thanks."
                                  << "";
    QTest::newRow("subject before empty sender") << "1234567890" << 0 << ""
                                                 << "Please select subject. Thanks."
                                                 << "";
    QTest::newRow("sender 2") << "1234567890" << 1 << "ab"
                              << "Ohne Email Adresse wird das wohl nichts. Danke."
                              << "";
    QTest::newRow("sender 3") << "1234567890" << 1 << "abc"
                              << ""
                              << "keine-adresse@kolvar.invalid";
    QTest::newRow("sender 6") << "1234567890" << 2 << "a@b.de"
                              << ""
                              << "keine-adresse@kolvar.invalid";
    QTest::newRow("sender 7") << "1234567890" << 2 << "ab@c.de"
                              << ""
                              << "ab@c.de";
}

void TestForms::feedbackChecks()
{
    QFETCH(QString, message);
    QFETCH(int, subject);
    QFETCH(QString, sender);
    QFETCH(QString, alert);
    QFETCH(QString, email);
    FormServer server(200);
    Settings::shared().setString(ShellSettings::webBaseURL, server.url());
    Mailer mailer;
    mailer.text()->setPlainText(message);
    mailer.betreff()->setCurrentIndex(subject);
    mailer.absender()->setText(sender);
    if (!alert.isEmpty()) {
        mailer.send();
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().text, UiText(alert).shown());
        QTest::qWait(50);
        QCOMPARE(server.connections(), 0);
        return;
    }
    sendAndWait(mailer.sendButton(), [&] { return mailer.thanks()->isVisibleTo(&mailer); });
    QCOMPARE(m_alerts->count(), 0);
    QCOMPARE(server.field(QStringLiteral("email")), email);
    // The typed sender stands in the message whatever was sent as the address.
    QVERIFY(
        server.field(QStringLiteral("message")).contains(QStringLiteral("Absender: ") + sender));
}

void TestForms::feedbackArrivesIntact()
{
    FormServer server(200);
    Settings::shared().setString(ShellSettings::webBaseURL, server.url());
    Mailer mailer;
    const QString text = QStringLiteral("Geht's? &=+#% ä\n<b>");
    mailer.text()->setPlainText(text);
    mailer.betreff()->setCurrentIndex(3);
    mailer.absender()->setText(QStringLiteral("a+b&c@x.de"));
    sendAndWait(mailer.sendButton(), [&] { return !server.bodies().isEmpty(); });
    QVERIFY(server.lastBody().startsWith("action=sendmail&to="));
    QCOMPARE(server.fieldNames(),
             (QStringList{QStringLiteral("action"), QStringLiteral("to"), QStringLiteral("name"),
                          QStringLiteral("email"), QStringLiteral("message")}));
    QVERIFY(server.heads().last().contains("Content-Type: application/x-www-form-urlencoded"));
    QVERIFY(server.heads().last().startsWith("POST /api/feedback.php "));
    QCOMPARE(server.field(QStringLiteral("name")), mailer.betreff()->itemText(3));
    QCOMPARE(server.field(QStringLiteral("email")), QStringLiteral("a+b&c@x.de"));
    const QString message = server.field(QStringLiteral("message"));
    // The message is HTML: what the user typed arrives as text, never as markup.
    QVERIFY(message.startsWith(QStringLiteral("Language:")));
    QVERIFY(message.contains(QStringLiteral("OS Version:")));
    QVERIFY(message.contains(QStringLiteral("Absender: a+b&amp;c@x.de<br />")));
    QVERIFY(message.endsWith(text.toHtmlEscaped()));
}

void TestForms::feedbackAnswers_data()
{
    QTest::addColumn<int>("status"); // -1: nobody listens
    QTest::addColumn<bool>("thanked");
    for (int status : {200, 204, 299})
        QTest::newRow(qPrintable(QString::number(status))) << status << true;
    for (int status : {300, 404, 500})
        QTest::newRow(qPrintable(QString::number(status))) << status << false;
    QTest::newRow("refused") << -1 << false;
    QTest::newRow("silent") << 0 << false;
}

void TestForms::feedbackAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, thanked);
    FormServer server(std::max(status, 0));
    QString url = server.url();
    if (status < 0) {
        // A port that was just free again: the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        url = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    }
    Settings::shared().setString(ShellSettings::webBaseURL, url);
    FeedbackController window(nullptr);
    window.show();
    Mailer *mailer = window.mailer();
    mailer->formPost()->setTimeout(200);
    mailer->text()->setPlainText(QStringLiteral("Alles bestens hier."));
    mailer->betreff()->setCurrentIndex(1);
    mailer->absender()->setText(QStringLiteral("ich@example.de"));
    const int ticks = sendAndWait(mailer->sendButton(), [&] {
        return mailer->thanks()->isVisibleTo(mailer) || m_alerts->count() > 0;
    });
    QVERIFY(mailer->sendButton()->isEnabled());
    if (status == 0)
        QVERIFY2(ticks > 5, "the program went on while the request waited");
    if (thanked) {
        QCOMPARE(m_alerts->count(), 0);
        QVERIFY(window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
    } else {
        QCOMPARE(m_alerts->count(), 1);
        // The texts as the localisation table shows them.
        QCOMPARE(m_alerts->last().title, UiText("Error!").shown());
        QCOMPARE(m_alerts->last().text,
                 UiText("Please check your internet connection and try again.").shown());
        QVERIFY(!mailer->thanks()->isVisibleTo(mailer));
        QVERIFY(window.isVisible());
        QCOMPARE(mailer->text()->toPlainText(), QStringLiteral("Alles bestens hier."));
    }
}

void TestForms::withoutWebAddressNothingIsSent_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("none") << QString();
    QTest::newRow("ftp") << "ftp://x";
}

void TestForms::withoutWebAddressNothingIsSent()
{
    QFETCH(QString, base);
    if (!base.isNull())
        Settings::shared().setString(ShellSettings::webBaseURL, base);
    Mailer mailer;
    mailer.text()->setPlainText(QStringLiteral("Alles bestens hier."));
    mailer.betreff()->setCurrentIndex(1);
    mailer.absender()->setText(QStringLiteral("ich@example.de"));
    mailer.send();
    SubscribeForm form;
    form.addressField()->setText(QStringLiteral("ich@example.de"));
    form.subscribeAction();
    QCOMPARE(m_alerts->count(), 2);
    for (const ShownAlert &alert : m_alerts->shown()) {
        QCOMPARE(alert.title, QStringLiteral("Hinweis!"));
        QCOMPARE(alert.text,
                 QStringLiteral("Für diese Funktion ist keine Web-Adresse eingerichtet."));
    }
    QVERIFY(!mailer.formPost()->isRunning());
    QVERIFY(!form.formPost()->isRunning());
    QVERIFY(!mailer.thanks()->isVisibleTo(&mailer));
}

void TestForms::newsletter_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title"); // of the one alert
    QTest::newRow("6 characters") << "a@b.de" << 200 << "Fehler!";
    QTest::newRow("7 without at sign") << "abcdefg" << 200 << "Erfolg!";
    QTest::newRow("sub-address") << "a+b@x.de" << 201 << "Erfolg!";
    QTest::newRow("not found") << "ich@example.de" << 404 << "Fehler!";
}

void TestForms::newsletter()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(QString, title);
    FormServer server(status);
    Settings::shared().setString(ShellSettings::webBaseURL, server.url());
    SubscribeForm form;
    form.addressField()->setText(address);
    if (address.size() < 7) {
        form.subscribeAction();
        QCOMPARE(m_alerts->last().text,
                 QStringLiteral("Bitte eine gültige Email Adresse angeben."));
        QTest::qWait(50);
        QCOMPARE(server.connections(), 0);
        return;
    }
    sendAndWait(form.sendButton(), [&] { return m_alerts->count() > 0; });
    QCOMPARE(m_alerts->count(), 1);
    QCOMPARE(m_alerts->last().title, title);
    if (status == 404)
        QCOMPARE(m_alerts->last().text,
                 QStringLiteral("Bitte die Internetverbindung überprüfen und erneut versuchen."));
    QVERIFY(server.heads().last().startsWith("POST /api/newsletter.php "));
    QCOMPARE(server.field(QStringLiteral("name")), QStringLiteral("New Subscriber"));
    QCOMPARE(server.field(QStringLiteral("email")), address);
    QCOMPARE(server.field(QStringLiteral("message")), address);
    QCOMPARE(form.addressField()->text(), address); // the field keeps its text
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
