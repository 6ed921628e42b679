/*
 * Checks the DATEV batch piece by piece: booking key, fields of a row, header line, order of the
 * entries, file name, the check before the export and the validators for typed settings. Most
 * tests build entries with the fixture, hand them to DatevBatch together with a DatevSettings and
 * compare the resulting line, cut into fields. Settings come either from a store through
 * fromSettings() or are filled in by hand. The check's German messages are compared in parts,
 * together with whether there is a message at all.
 */
#include "export/datevbatch.h"
#include "export/datevformatters.h"
#include "export/datevinput.h"
#include "exportfixture.h"
#include "platform/settings.h"

#include <QTemporaryDir>
#include <QValidator>
#include <QTest>

using namespace ExportFixture;

// The tests share no members: each builds its own settings and entries, so they can run singly and
// in any order.
class TestDatevBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bookingKey_data();
    void bookingKey();
    void settingsAsStored();
    void rowFields();
    void header_data();
    void header();
    void sortKeepsOrderOfEqualDates();
    void targetPath();
    void check_data();
    void check();
    void checkDigitsAndReceipts_data();
    void checkDigitsAndReceipts();
    void bookingTextSafeInASpreadsheet_data();
    void bookingTextSafeInASpreadsheet();
    void inputTakesWhatDatevTakes_data();
    void inputTakesWhatDatevTakes();
};

namespace {

// Leaves the quotes on, so expected values tell an empty quoted field ("") from an empty bare one.
// DATEV counts fields from 1 and the list from 0: at(7) is field 8, the contra account.
QStringList fields(const QString &line)
{
    // The test rows hold no ";" inside quotes.
    QString text = line;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QLatin1Char(';'));
}

// With kind -1 the sign decides: below 0 gives kind 1 (expense), otherwise 2 (income), with 0
// counted as income. A kind of 0 is passed on as it is and stands for an entry without a kind. The
// rate is 19 whatever the tag, so the booking key expected for a tag can't come from the rate. The
// gross amount also serves as the net amount.
ItemPtr entry(bool tax, int tag, float gross, bool custom = false, const QString &key = {},
              const QString &account = {}, int kind = -1)
{
    Entry e{berlin(2015, 3, 5), kind >= 0 ? kind : gross < 0 ? 1 : 2, QStringLiteral("Posten"), {}, {}, {},
            QStringLiteral("8400"), {}, tax, tag, 19, gross, gross};
    // These three make up the entry's own DATEV data; without `custom` the key and account come
    // from the settings.
    e.custom = custom;
    e.customKey = key;
    e.customAccount = account;
    return makeItem(e);
}

// Settings whose header DATEV takes.
DatevSettings numbered()
{
    // Both numbers are required by hasNumbers(). Everything else stays at the defaults, which a
    // test may then override.
    DatevSettings settings;
    settings.consultantNumber = QStringLiteral("1001");
    settings.clientNumber = QStringLiteral("20");
    return settings;
}

} // namespace

// The keys follow from three things: VAT or not, the tag, and income or expense. Without VAT the
// key is "4" whatever the tag. With VAT, tags 1 to 3 have a key for each direction, while tags 4
// and 5 give the same key for both.
void TestDatevBatch::bookingKey_data()
{
    QTest::addColumn<bool>("tax");
    QTest::addColumn<int>("tag");
    QTest::addColumn<float>("gross");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind"); // -1: by the sign, as most entries are
    QTest::newRow("no VAT, tag 1") << false << 1 << 119.0f << "4" << -1;
    QTest::newRow("no VAT, tag 4") << false << 4 << -10.0f << "4" << -1;
    QTest::newRow("tag 1 income") << true << 1 << 119.0f << "3" << -1;
    QTest::newRow("tag 1 expense") << true << 1 << -119.0f << "9" << -1;
    QTest::newRow("tag 2 income") << true << 2 << 107.0f << "2" << -1;
    QTest::newRow("tag 2 expense") << true << 2 << -59.5f << "8" << -1;
    QTest::newRow("tag 3 income") << true << 3 << 10.0f << "5" << -1;
    QTest::newRow("tag 3 expense") << true << 3 << -10.0f << "7" << -1;
    QTest::newRow("tag 4 income") << true << 4 << 10.0f << "1" << -1;
    QTest::newRow("tag 4 expense") << true << 4 << -10.0f << "1" << -1;
    QTest::newRow("tag 5 income") << true << 5 << 10.0f << "47" << -1;
    QTest::newRow("tag 5 expense") << true << 5 << -10.0f << "47" << -1;
    // With VAT, tag 0 is treated like tag 1: "3" for income and "9" for expense.
    QTest::newRow("tag 0 with VAT, income") << true << 0 << 10.0f << "3" << -1;
    QTest::newRow("tag 0 with VAT, expense") << true << 0 << -10.0f << "9" << -1;
    QTest::newRow("zero amount counts as income") << true << 2 << 0.0f << "2" << -1;
    // The kind decides income or expense, the sign only the debit/credit mark.
    QTest::newRow("credit note: income below 0") << true << 1 << -119.0f << "3" << 2;
    // A refund of 23.80 is still an expense, so the key is "9" although the amount is positive. By
    // the sign alone it would be "3", the income key.
    QTest::newRow("refund: expense above 0") << true << 1 << 23.8f << "9" << 1;
    QTest::newRow("refund at rate 2") << true << 2 << 10.7f << "8" << 1;
    QTest::newRow("credit note at rate 3") << true << 3 << -10.0f << "5" << 2;
    // Kind 0 says neither income nor expense, so the sign has to decide after all, as it does for
    // -1 in the helper.
    QTest::newRow("no kind: by the sign, expense") << true << 1 << -10.0f << "9" << 0;
    QTest::newRow("no kind: by the sign, income") << true << 1 << 10.0f << "3" << 0;
}

// Asks for the key directly and then looks for it in the written row, so a row that found its key
// in another way would show up.
void TestDatevBatch::bookingKey()
{
    QFETCH(bool, tax);
    QFETCH(int, tag);
    QFETCH(float, gross);
    QFETCH(QString, key);
    QFETCH(int, kind);
    DatevSettings settings;
    settings.defaultAccount = QStringLiteral("1000");
    const ItemPtr item = entry(tax, tag, gross, false, {}, {}, kind);
    QCOMPARE(DatevBatch::bookingKey(*item, settings), key);
    const QStringList row = fields(DatevBatch::row(*item, settings));
    // Comes first because the fields below are addressed by position; a missing or extra ";" would
    // shift them all.
    QCOMPARE(row.size(), DatevBatch::fieldCount);
    // The mark looks at the sign and not at the kind. The credit note of -119 gets "S" together
    // with the income key "3", and the refund of 23.80 gets "H" with the expense key "9".
    QCOMPARE(row.at(1), gross < 0 ? QStringLiteral("\"S\"") : QStringLiteral("\"H\""));
    QCOMPARE(row.at(7), QStringLiteral("1000"));
    QCOMPARE(row.at(8), QLatin1Char('"') + key + QLatin1Char('"'));
}

// Follows one store from unset through half filled to complete. It matters that unset and set to
// empty differ: an unset key takes the default, an empty one stays empty.
void TestDatevBatch::settingsAsStored()
{
    // The store is a file in a temporary directory, so the test starts without any values and
    // leaves the user's settings alone.
    QTemporaryDir dir;
    Settings store(dir.filePath(QStringLiteral("s.conf")));
    // Unset: the batch's defaults, no contra account.
    DatevSettings defaults = DatevSettings::fromSettings(store);
    QVERIFY(!defaults.hasNumbers());
    QCOMPARE(defaults.key6, QStringLiteral("4"));
    QCOMPARE(defaults.accountLength, QStringLiteral("8"));
    // The contra account is a bare field and so is entirely empty here, unlike the booking key,
    // which keeps its quotes when empty.
    QCOMPARE(fields(DatevBatch::row(*entry(false, 0, 5), defaults)).at(7), QString());

    // A key set to the empty text is used as it is.
    store.setString(DatevSettingsKey::key6, QString());
    store.setString(DatevSettingsKey::defaultAccount, QStringLiteral("1200"));
    store.setString(DatevSettingsKey::consultantNumber, QStringLiteral("1001"));
    const DatevSettings set = DatevSettings::fromSettings(store);
    // The consultant number alone is not enough; the client number is still missing.
    QVERIFY(!set.hasNumbers());
    QCOMPARE(set.key6, QString());
    const QStringList row = fields(DatevBatch::row(*entry(false, 1, 5), set));
    QCOMPARE(row.at(7), QStringLiteral("1200"));
    // The entry has no VAT, so its key comes from key6. That was set to the empty text and must
    // not fall back to "4".
    QCOMPARE(row.at(8), QStringLiteral("\"\""));

    // An empty client number counts as none, in contrast to an empty key, which is a valid value.
    store.setString(DatevSettingsKey::clientNumber, QString());
    QVERIFY(!DatevSettings::fromSettings(store).hasNumbers());
    store.setString(DatevSettingsKey::clientNumber, QStringLiteral("20"));
    QVERIFY(DatevSettings::fromSettings(store).hasNumbers());
}

void TestDatevBatch::rowFields()
{
    DatevSettings settings;
    settings.defaultAccount = QStringLiteral("1000");

    // The entry's own contra account and its empty key win over the tax fields.
    QStringList row = fields(DatevBatch::row(
        *entry(false, 1, -12.125f, true, QString(), QStringLiteral("SKR 1200 a")), settings));
    // 12.125 lies exactly between two cents and has an exact binary form, so no float error
    // decides here: the expected result is 12,12 and not 12,13. The sign is gone from the amount.
    QCOMPARE(row.at(0), QStringLiteral("12,12"));
    // The letters and blanks around the number are trimmed, and the entry's account 1200 takes the
    // place of the settings' 1000.
    QCOMPARE(row.at(7), QStringLiteral("1200"));
    // The entry has no VAT and would get "4" from the settings. Its own data is switched on with
    // an empty key, and that empty key is used.
    QCOMPARE(row.at(8), QStringLiteral("\"\""));

    // Unpaid: its own receipt number (what the adviser matches the payment with later), marked
    // booking text.
    Entry e{berlin(2015, 3, 5), 2, QStringLiteral("Miete \"A\"\nB"), QStringLiteral("RE-17"),
            QStringLiteral("RE-2015-00012"), {}, QStringLiteral("ZZ 9999"), {}, true, 1, 19,
            119.0f, 100.0f, true};
    row = fields(DatevBatch::row(*makeItem(e), settings));
    QCOMPARE(row.at(0), QStringLiteral("119,00"));
    QCOMPARE(row.at(1), QStringLiteral("\"H\""));
    // Fields 3 to 6 stay empty, the first and last of them with quotes. The mix is part of the
    // format, so a change to quote all or none fails here.
    QCOMPARE(row.mid(2, 4), QStringList({"\"\"", "", "", "\"\""}));
    QCOMPARE(row.at(6), QStringLiteral("9999"));
    QCOMPARE(row.at(8), QStringLiteral("\"3\""));
    // Day and month without a year: 5 March becomes 0503. The year has to come from the header,
    // which is why an entry outside the batch's year can't be written and check() refuses it.
    QCOMPARE(row.at(9), QStringLiteral("0503"));
    QCOMPARE(row.at(10), QStringLiteral("\"RE-17\""));
    // "RE-2015-00012" has 13 characters and is cut to its first 11.
    QCOMPARE(row.at(11), QStringLiteral("\"RE-2015-000\""));
    // The quotes inside the title are doubled so that they don't end the field, the line break
    // becomes a blank so that the row stays on one line, and the mark for unpaid entries goes in
    // front of the title.
    QCOMPARE(row.at(13), QStringLiteral("\"(Offener Posten) Miete \"\"A\"\" B\""));
    // Runs over DATEV's positions, which start at 1, hence the -1 for the list. All fields after
    // the booking text are empty, with quotes just where isQuotedField() says so.
    for (int position = 15; position <= DatevBatch::fieldCount; ++position)
        QCOMPARE(row.at(position - 1),
                 DatevBatch::isQuotedField(position) ? QStringLiteral("\"\"") : QString());
    // The column titles must have as many fields as a row, or the values would stand under the
    // wrong titles.
    QCOMPARE(DatevBatch::titleLine.split(QLatin1Char(';')).size(), DatevBatch::fieldCount);
}

// The label gives the start of the year only if it is a plain four-digit year. Otherwise the first
// entry by date counts, here one of 31 December 2014, so the start is 20140101.
void TestDatevBatch::header_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("start");
    QTest::newRow("four digits") << "2015" << "20150101";
    QTest::newRow("empty: year of the first entry") << "" << "20140101";
    QTest::newRow("two years: year of the first entry") << "2015/16" << "20140101";
}

void TestDatevBatch::header()
{
    QFETCH(QString, label);
    QFETCH(QString, start);
    DatevSettings settings;
    settings.consultantNumber = QStringLiteral("1001");
    settings.clientNumber = QStringLiteral("20");
    // The entries are given with the later one first. After sorting, the one of 31 December 2014
    // leads, and both the fallback for the year and the date range in the header build on that
    // order.
    const QList<ItemPtr> items = DatevBatch::sortedByDate(
        {makeItem({berlin(2015, 1, 3), 2, QStringLiteral("b"), {}, {}, {}, {}, {}, false, 0, 0, 1, 1}),
         makeItem({berlin(2014, 12, 31, 23, 30), 2, QStringLiteral("a"), {}, {}, {}, {}, {}, false,
                   0, 0, 1, 1})});
    const QString line = DatevBatch::headerLine(settings, label, items,
                                                berlin(2016, 2, 1, 8, 5));
    // The creation time of 1 February 2016, 08:05 is written as 20160201080500000, down to the
    // milliseconds. After the two numbers come the start of the year, the account length 8 from
    // the defaults, and the first and last entry's dates, 20141231 and 20150103. With the label
    // "2015" the range may begin before the start of the year: the header line itself rejects
    // nothing, that is left to check().
    QCOMPARE(line,
             QStringLiteral("\"EXTF\";300;21;\"Buchungsstapel\";2;20160201080500000;;\"\";\"\";\"\";"
                            "1001;20;")
                 + start
                 + QStringLiteral(";8;20141231;20150103;\"Abrechnung Kolvar\";\"XY\";1;0;;\"EUR\";;;;\r\n"));
}

// The sort has to be stable. Entries of the same moment would otherwise change places from one
// export to the next, and the batch would no longer follow the table.
void TestDatevBatch::sortKeepsOrderOfEqualDates()
{
    const QList<ItemPtr> items = entries();
    const QList<ItemPtr> sorted = DatevBatch::sortedByDate(items);
    QCOMPARE(sorted.at(0), items.at(1));
    QCOMPARE(sorted.at(1), items.at(0));
    QCOMPARE(sorted.at(2), items.at(2)); // same moment as the next: the table's order stays
    QCOMPARE(sorted.at(3), items.at(3));
}

// Just the file name gets the prefix; the folder stays as chosen.
void TestDatevBatch::targetPath()
{
    QCOMPARE(DatevBatch::targetPath(QStringLiteral("/home/a/Desktop/Abrechnung.csv")),
             QStringLiteral("/home/a/Desktop/EXTF_Abrechnung.csv"));
}

void TestDatevBatch::check_data()
{
    QTest::addColumn<QString>("yearLabel");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<float>("gross");
    QTest::addColumn<QString>("refusal"); // a part of the refusal, empty for none
    QTest::addColumn<QString>("warning"); // a part of the warning, empty for none
    // An ordinary date within the year 2024, used wherever the date is not what the row is about.
    const QDateTime day = berlin(2024, 3, 5);
    QTest::newRow("clean") << "2024" << "4" << day << "8400" << "1000" << 119.0f << "" << "";
    // Personal accounts are one digit longer than the others. With a length of 4, 10000 is
    // accepted without a warning.
    QTest::newRow("personal account of one digit more")
        << "2024" << "4" << day << "10000" << "1000" << 119.0f << "" << "";
    // The entry sits in the period "Januar" but is dated in the year before. What counts is the
    // date, and an entry outside the year is refused because its row would carry day and month
    // alone.
    QTest::newRow("date of the year before")
        << "2024" << "4" << berlin(2023, 12, 28) << "8400" << "1000" << 119.0f
        << "28.12.2023 „Posten“ (Januar)" << "";
    // A label of two years doesn't name a single start, so the year comes from the first entry,
    // the one of 10 January 2024 that check() adds. 2 January 2025 is then outside.
    QTest::newRow("date of the year after, label of two years")
        << "2024/25" << "4" << berlin(2025, 1, 2) << "8400" << "1000" << 119.0f
        << "02.01.2025" << "";
    // A missing account or contra account is a warning and no refusal: the batch may still be
    // written.
    QTest::newRow("no account") << "2024" << "4" << day << "" << "1000" << 119.0f << ""
                                << "05.03.2024 „Posten“ (Januar): kein Konto";
    QTest::newRow("no contra account")
        << "2024" << "4" << day << "8400" << "" << 119.0f << "" << "kein Gegenkonto";
    // 0.004 is not zero but is written as 0,00, so the check has to look at the rounded amount.
    QTest::newRow("turnover 0,00")
        << "2024" << "4" << day << "8400" << "1000" << 0.004f << "" << "Umsatz 0,00";
    QTest::newRow("length 8 with a chart of four digits")
        << "2024" << "8" << day << "8400" << "1000" << 119.0f << ""
        << "Konto 8400 passt nicht zur Kontenlänge 8";
    QTest::newRow("length 4 with 10000 is a personal account")
        << "2024" << "4" << day << "10000" << "1000" << 119.0f << "" << "";
    // Six digits are two more than the length of 4, which fits neither an ordinary nor a personal
    // account.
    QTest::newRow("length 4 with six digits")
        << "2024" << "4" << day << "100000" << "1000" << 119.0f << "" << "Konto 100000";
}

void TestDatevBatch::check()
{
    QFETCH(QString, yearLabel);
    QFETCH(QString, length);
    QFETCH(QDateTime, date);
    QFETCH(QString, account);
    QFETCH(QString, contra);
    QFETCH(float, gross);
    QFETCH(QString, refusal);
    QFETCH(QString, warning);
    DatevSettings settings = numbered();
    // The account length and the contra account belong to the settings and therefore apply to both
    // entries, whereas date, account and amount vary on "Posten" alone.
    settings.accountLength = length;
    settings.defaultAccount = contra;
    const QList<ItemPtr> january{
        makeItem({berlin(2024, 1, 10), 2, QStringLiteral("Gut"), {}, {}, {},
                  QStringLiteral("8400"), {}, true, 1, 19, 10, 10}),
        makeItem({date, 2, QStringLiteral("Posten"), {}, {}, {}, account, {}, true, 1, 19, gross,
                  gross})};
    // The period is passed as its name and a pointer to its entries, so the list has to outlive
    // the call. The name turns up in the messages, as in "(Januar)".
    const DatevBatch::Check found = DatevBatch::check({{QStringLiteral("Januar"), &january}},
                                                      yearLabel, settings, berlin(2024, 6, 1));
    // Needed besides contains(), which is true for an empty search text: an unexpected refusal
    // would go unnoticed in the rows that expect none.
    QCOMPARE(found.refusal.isEmpty(), refusal.isEmpty());
    QVERIFY2(found.refusal.contains(refusal), qPrintable(found.refusal));
    QCOMPARE(found.warning.isEmpty(), warning.isEmpty());
    QVERIFY2(found.warning.contains(warning), qPrintable(found.warning));
    // With no contra account or with length 8, "Gut" is warned about too, since it uses the same
    // settings. Only in the remaining rows must its name be missing.
    if (!contra.isEmpty() && length == QLatin1String("4")) // the other entry is bookable
        QVERIFY(!found.warning.contains(QStringLiteral("Gut")));
}

void TestDatevBatch::checkDigitsAndReceipts_data()
{
    // Two entries of 2024: "Posten" (5 March, its receipt, number, account, and its own DATEV
    // data when `ownKey` is given) and "Gut" (10 January, its receipt). The settings' contra
    // account and income key of rate 1 apply to both unless overridden.
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("otherReceipt");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ownKey"); // "-": no own DATEV data
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("refusal"); // a part of the refusal, empty for none
    QTest::addColumn<QString>("warning"); // a part of the warning, empty for none
    // Guards against messages that say too much, for instance naming an entry that is in order.
    QTest::addColumn<QString>("absent");  // said nowhere
    const QString none = QStringLiteral("-");
    // Twelve characters still pass whole. One more, as in the next row, and 11 are left:
    // "RE-2024-00012" becomes "RE-2024-000".
    QTest::newRow("receipt of 12 characters stays") << "RE-2024-0001"
                                                    << "RE-2024-0002"
                                                    << "N-1"
                                                    << "8400"
                                                    << "1000"
                                                    << "3" << none << "4"
                                                    << ""
                                                    << ""
                                                    << "→";
    QTest::newRow("receipt of 13 characters cut")
        << "RE-2024-00012"
        << "R-1"
        << "N-1"
        << "8400"
        << "1000"
        << "3" << none << "4"
        << ""
        << "05.03.2024 „Posten“ (Januar): Beleg „RE-2024-00012“ → „RE-2024-000“"
        << "gleich wie";
    // The blanks go first, which leaves the 13 characters "RE20240001234"; the cut then gives
    // "RE202400012". The message shows the receipt as typed, so the user can find it.
    QTest::newRow("receipt with blanks cut") << "RE 2024 000 123 4"
                                             << "R-1"
                                             << "N-1"
                                             << "8400"
                                             << "1000"
                                             << "3" << none << "4"
                                             << ""
                                             << "Beleg „RE 2024 000 123 4“ → „RE202400012“"
                                             << "gleich wie";
    // Both receipts start with the same 11 characters and can't be told apart in the batch, so the
    // warning adds which other receipt the cut one now equals. The row after this one uses the
    // same receipts and looks for the second entry's part of the message.
    QTest::newRow("two receipts become one")
        << "RE-2024-00012"
        << "RE-2024-00013"
        << "N-1"
        << "8400"
        << "1000"
        << "3" << none << "4"
        << ""
        << "Beleg „RE-2024-00012“ → „RE-2024-000“, gleich wie „RE-2024-00013“"
        << "";
    QTest::newRow("the other of the two named as well")
        << "RE-2024-00012"
        << "RE-2024-00013"
        << "N-1"
        << "8400"
        << "1000"
        << "3" << none << "4"
        << ""
        << "10.01.2024 „Gut“ (Januar): Beleg „RE-2024-00013“ → „RE-2024-000“, gleich wie "
           "„RE-2024-00012“"
        << "";
    // "RE-2024-000" has 11 characters and is not cut itself, so no arrow may follow it. The other
    // receipt still has to be compared with it, not just with receipts that were cut as well.
    QTest::newRow("cut to a receipt of 11 characters") << "RE-2024-00012"
                                                       << "RE-2024-000"
                                                       << "N-1"
                                                       << "8400"
                                                       << "1000"
                                                       << "3" << none << "4"
                                                       << ""
                                                       << "gleich wie „RE-2024-000“"
                                                       << "„RE-2024-000“ →";
    // Both entries have the same receipt from the start, so the cut loses no difference. The
    // shortening is reported, a match is not.
    QTest::newRow("one receipt on two entries is no merge")
        << "RE-2024-00012"
        << "RE-2024-00012"
        << "N-1"
        << "8400"
        << "1000"
        << "3" << none << "4"
        << ""
        << "Beleg „RE-2024-00012“ → „RE-2024-000“"
        << "gleich wie";
    // The number is held to the same limit as the receipt: 13 characters come down to 11.
    QTest::newRow("number cut") << "R-1"
                                << "R-2"
                                << "N-2024-000001"
                                << "8400"
                                << "1000"
                                << "3" << none << "4"
                                << ""
                                << "Nummer „N-2024-000001“ → „N-2024-0000“"
                                << "";
    // Trimming takes letters from the ends alone, so the "A" in the middle remains and the field
    // is no number. "Gut" uses the same settings but has a proper account and must not be named.
    QTest::newRow("letter inside the account") << "R-1"
                                               << "R-2"
                                               << "N-1"
                                               << "84A0"
                                               << "1000"
                                               << "3" << none << "4"
                                               << "05.03.2024 „Posten“ (Januar): Konto „84A0“"
                                               << ""
                                               << "„Gut“";
    QTest::newRow("formula as account") << "R-1"
                                        << "R-2"
                                        << "N-1"
                                        << "=1+1"
                                        << "1000"
                                        << "3" << none << "4"
                                        << "„Posten“ (Januar): Konto „=1+1“"
                                        << ""
                                        << "„Gut“";
    // The contra account comes from the settings and so hits both entries; the row looks for the
    // one that has no faulty data of its own.
    QTest::newRow("letter in the contra account") << "R-1"
                                                  << "R-2"
                                                  << "N-1"
                                                  << "8400"
                                                  << "10A0"
                                                  << "3" << none << "4"
                                                  << "10.01.2024 „Gut“ (Januar): Gegenkonto „10A0“"
                                                  << ""
                                                  << "";
    // Both entries are income with VAT and tag 1, so their key is key1 of the settings, and "3a"
    // is refused for each entry that uses it.
    QTest::newRow("letter in the key of the settings")
        << "R-1"
        << "R-2"
        << "N-1"
        << "8400"
        << "1000"
        << "3a" << none << "4"
        << "05.03.2024 „Posten“ (Januar): BU-Schlüssel „3a“"
        << ""
        << "";
    // The wrong key belongs to "Posten" itself. "Gut" takes the "3" from the settings and stays
    // out of the message.
    QTest::newRow("letter in the entry's own key")
        << "R-1"
        << "R-2"
        << "N-1"
        << "8400"
        << "1000"
        << "3"
        << "9a"
        << "4"
        << "05.03.2024 „Posten“ (Januar): BU-Schlüssel „9a“"
        << ""
        << "„Gut“";
    // Faults of one entry are gathered in a single line, parted by commas, so the user can mend
    // them in one go.
    QTest::newRow("account, contra account and key at once")
        << "R-1"
        << "R-2"
        << "N-1"
        << "84A0"
        << "1000"
        << "3"
        << "9a"
        << "4"
        << "„Posten“ (Januar): Konto „84A0“, BU-Schlüssel „9a“"
        << ""
        << "";
    // The account length concerns the whole batch. The message therefore names the setting and the
    // text entered instead of an entry.
    QTest::newRow("letter in the account length")
        << "R-1"
        << "R-2"
        << "N-1"
        << "8400"
        << "1000"
        << "3" << none << "4a"
        << "„Länge der Kontonummern“ nur 4 bis 8 an, eingetragen ist „4a“"
        << ""
        << "";
    // A refusal leaves the warning empty: nothing is written, so a shortened receipt is of no
    // interest yet.
    QTest::newRow("refused also with a cut receipt") << "RE-2024-00012"
                                                     << "R-2"
                                                     << "N-1"
                                                     << "84A0"
                                                     << "1000"
                                                     << "3" << none << "4"
                                                     << "Konto „84A0“"
                                                     << ""
                                                     << "Beleg";
    // No key at all is allowed. The test for digits must let the empty text pass, both here and
    // for the entry's own key below.
    QTest::newRow("empty key") << "R-1"
                               << "R-2"
                               << "N-1"
                               << "8400"
                               << "1000"
                               << "" << none << "4"
                               << ""
                               << ""
                               << "BU-Schlüssel";
    QTest::newRow("empty own key") << "R-1"
                                   << "R-2"
                                   << "N-1"
                                   << "8400"
                                   << "1000"
                                   << "3"
                                   << ""
                                   << "4"
                                   << ""
                                   << ""
                                   << "BU-Schlüssel";
    // The counterpart to "84A0": here the letters stand at the ends, the formatter leaves 8400,
    // and that is what gets checked.
    QTest::newRow("letters the formatter trims") << "R-1"
                                                 << "R-2"
                                                 << "N-1"
                                                 << "SKR 8400 a"
                                                 << "1000"
                                                 << "3" << none << "4"
                                                 << ""
                                                 << ""
                                                 << "Konto";
}

// Fields DATEV refuses stop the batch ("Fehler!"), naming entry, field and value; receipts
// cut to 11 characters are said ("Hinweis!"), and which other receipt each then equals.
void TestDatevBatch::checkDigitsAndReceipts()
{
    QFETCH(QString, receipt);
    QFETCH(QString, otherReceipt);
    QFETCH(QString, number);
    QFETCH(QString, account);
    QFETCH(QString, contra);
    QFETCH(QString, key);
    QFETCH(QString, ownKey);
    QFETCH(QString, length);
    QFETCH(QString, refusal);
    QFETCH(QString, warning);
    QFETCH(QString, absent);
    // Starts from settings with both numbers, so that a refusal can come just from the values
    // under test.
    DatevSettings settings = numbered();
    settings.accountLength = length;
    settings.defaultAccount = contra;
    settings.key1 = key;
    Entry posten{berlin(2024, 3, 5),
                 2,
                 QStringLiteral("Posten"),
                 receipt,
                 number,
                 {},
                 account,
                 {},
                 true,
                 1,
                 19,
                 119,
                 100};
    // "-" stands for no own data, because the empty text is a case of its own: own data with an
    // empty key.
    if (ownKey != QLatin1String("-")) {
        posten.custom = true;
        // Own data replaces the contra account as well as the key, so a valid account is given
        // here. Otherwise it would add a fault to rows that are about the key.
        posten.customAccount = QStringLiteral("1200");
        posten.customKey = ownKey;
    }
    const QList<ItemPtr> january{makeItem({berlin(2024, 1, 10),
                                           2,
                                           QStringLiteral("Gut"),
                                           otherReceipt,
                                           QStringLiteral("N-2"),
                                           {},
                                           QStringLiteral("8400"),
                                           {},
                                           true,
                                           1,
                                           19,
                                           10,
                                           10}),
                                 makeItem(posten)};
    const DatevBatch::Check found =
        DatevBatch::check({{QStringLiteral("Januar"), &january}}, QStringLiteral("2024"), settings,
                          berlin(2024, 6, 1));
    // contains() finds an empty text anywhere, so whether there is a message is compared
    // separately, here and for the warning.
    QCOMPARE(found.refusal.isEmpty(), refusal.isEmpty());
    QVERIFY2(found.refusal.contains(refusal), qPrintable(found.refusal));
    // A refusal must also tell the user that no file was written.
    if (!refusal.isEmpty())
        QVERIFY2(found.refusal.endsWith(QStringLiteral("Es wurde nichts exportiert.")),
                 qPrintable(found.refusal));
    QCOMPARE(found.warning.isEmpty(), warning.isEmpty());
    QVERIFY2(found.warning.contains(warning), qPrintable(found.warning));
    // The empty text has to be skipped, since it is contained in every string and the negated
    // checks would then fail.
    if (!absent.isEmpty()) {
        QVERIFY2(!found.refusal.contains(absent), qPrintable(found.refusal));
        QVERIFY2(!found.warning.contains(absent), qPrintable(found.warning));
    }
}

// The expected fields include their quotes. The "'" stands inside them, directly before the text.
void TestDatevBatch::bookingTextSafeInASpreadsheet_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<QString>("field");
    QTest::newRow("=") << "=1+1" << false << "\"'=1+1\"";
    QTest::newRow("+") << "+x" << false << "\"'+x\"";
    QTest::newRow("-") << "-x" << false << "\"'-x\"";
    QTest::newRow("@") << "@x" << false << "\"'@x\"";
    // The tab turns into a blank, which needs no guard, yet the "'" is expected. The decision thus
    // has to fall on the title as typed, before control characters are replaced; the same goes for
    // the carriage return.
    QTest::newRow("tab") << "\tx" << false << "\"' x\"";
    QTest::newRow("carriage return") << "\rx" << false << "\"' x\"";
    QTest::newRow("umlaut") << "Gebühr" << false << "\"Gebühr\"";
    QTest::newRow("inside") << "a=1" << false << "\"a=1\"";
    // With the mark in front, the "=" is no longer the first character, and no "'" may be added.
    // The guard has to look at the finished booking text, not at the title alone.
    QTest::newRow("unpaid mark first") << "=1+1" << true << "\"(Offener Posten) =1+1\"";
}

void TestDatevBatch::bookingTextSafeInASpreadsheet()
{
    QFETCH(QString, title);
    QFETCH(bool, unpaid);
    QFETCH(QString, field);
    Entry e{berlin(2015, 3, 5), 1, title, QStringLiteral("=B1"), {}, {}, QStringLiteral("4930"),
            {}, true, 1, 19, -11.9f, -10.0f, unpaid};
    // Default settings will do: a row can be built without the numbers, which belong to the
    // header.
    const QStringList row = fields(DatevBatch::row(*makeItem(e), DatevSettings()));
    QCOMPARE(row.at(13), field);
    QCOMPARE(row.at(0), QStringLiteral("11,90")); // amounts are the writer's own: untouched
}

// The account length takes a single digit from 4 to 8, the consultant number up to seven digits
// and the client number up to five. Each limit is tested with the last value that passes and the
// first that doesn't.
void TestDatevBatch::inputTakesWhatDatevTakes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("length 4") << "length" << "4" << true;
    QTest::newRow("length 8") << "length" << "8" << true;
    QTest::newRow("length 3") << "length" << "3" << false;
    QTest::newRow("length 9") << "length" << "9" << false;
    QTest::newRow("length 10") << "length" << "10" << false;
    // Emptying the field must be possible, or the user could not delete the old digit before
    // typing a new one.
    QTest::newRow("length emptied while typing") << "length" << "" << true;
    QTest::newRow("consultant 1234567") << "consultant" << "1234567" << true;
    QTest::newRow("consultant 12345678") << "consultant" << "12345678" << false;
    QTest::newRow("consultant 29 098") << "consultant" << "29 098" << false;
    QTest::newRow("consultant A1") << "consultant" << "A1" << false;
    // These are digits by Unicode and would pass a test that takes any digit; the field takes 0 to
    // 9 alone.
    QTest::newRow("consultant in Arabic digits") << "consultant" << "١٠٠١" << false;
    QTest::newRow("client 12345") << "client" << "12345" << true;
    QTest::newRow("client 123456") << "client" << "123456" << false;
    QTest::newRow("client 29 098") << "client" << "29 098" << false;
}

// What the settings' DATEV fields let be typed or pasted.
void TestDatevBatch::inputTakesWhatDatevTakes()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    // Owns the validator made below and deletes it when the function ends.
    QObject owner;
    QValidator *validator = field == QLatin1String("length")
        ? DatevInput::lengthValidator(&owner)
        : field == QLatin1String("consultant") ? DatevInput::consultantNumberValidator(&owner)
                                               : DatevInput::clientNumberValidator(&owner);
    // validate() takes the text and the cursor position by non-const reference, so it needs
    // variables of its own. The cursor stands at the end, as after typing or pasting.
    int position = int(text.size());
    QString input = text;
    // Both Intermediate and Invalid count as not taken, so a number that is merely unfinished
    // would fail a row that expects it to pass.
    QCOMPARE(validator->validate(input, position) == QValidator::Acceptable, taken);
}

QTEST_GUILESS_MAIN(TestDatevBatch)
#include "tst_datevbatch.moc"
