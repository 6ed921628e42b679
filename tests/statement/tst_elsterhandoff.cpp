// The hand-off to the ELSTER client: period codes, the outbox file byte for byte, the clipboard
// text and the figures as the file writes them.

#include "statement/elsterhandoff.h"
#include "statementfixture.h"

#include <QTest>

// Checks the hand-off from its smallest parts to its whole output: period titles become codes,
// figures become text, and both end up in the outbox file and the clipboard text. The file test
// takes its figures from the fixture journal, so a change to those entries changes the expected
// bytes. The clipboard test passes ready-made texts and does not depend on the journal.
class TestElsterHandoff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Gives 17 rows: 19 for the year, 41 to 44 for the quarters and 01 to 12 for the months.
    void periodCodes_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::newRow("year") << "Jahr"
                              << "19";
        for (int quarter = 1; quarter <= 4; ++quarter) {
            QTest::addRow("quarter %d", quarter)
                << QStringLiteral("%1. Kalendervierteljahr").arg(quarter)
                << QStringLiteral("4%1").arg(quarter);
        }
        // The order matters, because the code is worked out from the position: "März" at index 2
        // gives 03.
        const char *const months[] = {"Januar",    "Februar", "März",     "April",
                                      "Mai",       "Juni",    "Juli",     "August",
                                      "September", "Oktober", "November", "Dezember"};
        for (int month = 0; month < 12; ++month) {
            // Padded to two digits, so January is 01 while October stays 10.
            QTest::newRow(months[month])
                << QString::fromUtf8(months[month])
                << QStringLiteral("%1").arg(month + 1, 2, 10, QLatin1Char('0'));
        }
    }
    void periodCodes()
    {
        QFETCH(QString, title);
        QFETCH(QString, code);
        // Compared as an optional, so a title that yields no code fails the row as well.
        QCOMPARE(ElsterHandoff::periodCode(title), std::optional<QString>(code));
    }

    // Near misses such as another spelling, a trailing space or an empty title must give no code,
    // so the match has to be exact.
    void otherTitlesHaveNoCode()
    {
        for (const char *title : {"Q1", "maerz", "Jahr ", "1. Quartal", ""})
            QVERIFY2(!ElsterHandoff::periodCode(QString::fromUtf8(title)), title);
        QCOMPARE(ElsterHandoff::fileName(QStringLiteral("03"), QStringLiteral("2015")),
                 QStringLiteral("Kolvar_03_2015.xml"));
    }

    void outboxFileByteForByte()
    {
        // The expected amounts follow from the journal: VAT of 57 + 7 + 10 = 74 less 24 input VAT
        // leaves the 50,00 under Kz83.
        const VatFigures figures = VatFigures::compute(StatementFixture::journal());
        const Result<QByteArray> xml = ElsterHandoff::outboxXml(
            QStringLiteral("12&34 Ä"), QStringLiteral("2015"), QStringLiteral("03"), figures);
        QVERIFY(xml.ok());
        // The number "12&34 Ä" covers two rules at once: the ampersand is escaped, and Ä is the
        // single ISO-8859-1 byte C4, not its two UTF-8 bytes. Amounts have a decimal comma, and no
        // line break follows the closing tag.
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
                                    "<WinstonAusgang>\n"
                                    "\t<Formular Typ=\"UST\"></Formular>\n"
                                    "\t<Ordnungsnummer>12&amp;34 \xC4</Ordnungsnummer>\n"
                                    "\t<AnmeldeJahr>2015</AnmeldeJahr>\n"
                                    "\t<AnmeldeZeitraum>03</AnmeldeZeitraum>\n"
                                    "\t<Kennzahl nr=\"Kz81\">300,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz86\">100,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz35\">200,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz36\">10,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz45\">400,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz66\">24,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz83\">50,00</Kennzahl>\n"
                                    "\t<Kennzahl nr=\"Kz48\">300,00</Kennzahl>\n"
                                    "</WinstonAusgang>";
        QCOMPARE(xml.value, expected);
    }

    // Only the year holds a character outside the encoding, so this shows that the year is checked
    // too. The result must be an error, not a file with a replacement character.
    void textOutsideLatin1IsRefused()
    {
        const Result<QByteArray> xml =
            ElsterHandoff::outboxXml(QStringLiteral("12345"), QStringLiteral("2015 😀"),
                                     QStringLiteral("19"), VatFigures::compute({}));
        QVERIFY(!xml.ok());
        QCOMPARE(xml.error, QStringLiteral("ELSTER-Nummer oder Jahr enthalten Zeichen, die "
                                           "ISO-8859-1 nicht kennt."));
    }

    void figureTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -12.3 << "-12,30";
        QTest::newRow("no grouping") << 1234.5 << "1234,50";
        QTest::newRow("zero") << 0.0 << "0,00";
        // A value that rounds to zero must also lose its minus sign.
        QTest::newRow("rounds to zero") << -0.001 << "0,00";
    }
    void figureTexts()
    {
        QFETCH(double, value);
        // The user's locale, as the tests run under de_DE.
        QTEST(ElsterHandoff::figureText(value), "text");
    }

    // The figures arrive as finished texts and are matched to their codes by position alone: 81,
    // 86, 35, 36, 45, 66, 83. Swapping two in the list would put them under the wrong code. Kz48,
    // which the outbox file has, does not appear here.
    void clipboardText()
    {
        const QString text = ElsterHandoff::clipboardText(
            QStringLiteral("Muster GmbH"), QStringLiteral("12/345/67890"), QStringLiteral("2015"),
            QStringLiteral("März"),
            {"300,00", "100,00", "200,00", "30,00", "400,00", "24,00", "50,00"});
        // The third rate's tax (36) right after its turnover (35).
        QCOMPARE(text, QStringLiteral("Muster GmbH - 1/12/345/67890/2015 / - "
                                      "[Kolvarsteuer-Voranmeldung März 2015]\n"
                                      "\t\t81\t300,00\n\t\t86\t100,00\n\t\t35\t200,00\n"
                                      "\t\t36\t30,00\n\t\t45\t400,00\n\t\t66\t24,00\n"
                                      "\t\t83\t50,00\n"));
    }
};

// The class is declared in a source file, so its moc output has to be included below for the test
// slots to be found.
QTEST_MAIN(TestElsterHandoff)
#include "tst_elsterhandoff.moc"
