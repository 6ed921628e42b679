/*
 * Checks how an entry's values become the colours, image names and texts of a table cell, and then
 * the images and columns built on them. transform_data() fills a table whose rows each name a
 * transformer, an input and the expected result; transform() runs once per row, looks the name up
 * through transformer() and compares the two results as QVariants. images() loads the image names
 * those rows expect, and entryColumns() reads some of the same results back through a list
 * controller. initTestCase() sets the locale and checks the time zone before any row is built.
 */
#include "controls/controlimages.h"
#include "controls/entryrowcolumns.h"
#include "controls/floattoperecentstringtransformer.h"
#include "controls/openitemcolortransformer.h"
#include "controls/qxdatetoyeartransformer.h"
#include "controls/qxfloatcashtocolortransformer.h"
#include "controls/qxfloattocolortransformer.h"
#include "controls/qxisattachmenttransformer.h"
#include "controls/qxiskassenbuchtransformer.h"
#include "controls/qxitemtoinfocolortransformer.h"
#include "controls/qxitemtokindcolortransfomer.h"
#include "controls/qxitemtopercenttransformer.h"
#include "controls/qxitemtotaxtransformer.h"
#include "controls/qxstringinparanthesestransformer.h"
#include "controls/qxtabimagetransformer.h"
#include "controls/qxtemplatekindtoclolortransformer.h"
#include "controls/qxtemplatetaxamounttransformer.h"
#include "controls/qxyearimagetransformer.h"
#include "model/item.h"
#include "platform/listcontroller.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <optional>

namespace {

using Props = std::optional<Properties>;

// The one input a transformer reads: a value, or an entry's properties (none = no entry).
struct Input
{
    // A fixed clock gives the same ages on whatever day the test runs. No zone is given, so this
    // is local time.
    static QDateTime defaultNow() { return QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)); }

    // Not explicit, so a row can write its input in braces: {kNone, {}, true} is a missing value,
    // no entry and hideUgliness set. The {} in second place becomes an empty optional, not an
    // empty Properties.
    Input(const Value &value = Value(), const Props &properties = std::nullopt,
          bool hideUgliness = false, const QDateTime &now = defaultNow())
        : value(value)
        , properties(properties)
        , hideUgliness(hideUgliness)
        , now(now)
    {}

    Value value;
    Props properties;
    bool hideUgliness;
    QDateTime now;
};

using Transform = std::function<QVariant(const Input &)>;

// Reduces a colour to its 8-bit RGBA number, because two QColor objects can differ in their 16-bit
// channels or colour model and still look the same. An alpha of 0.75 becomes 191 of 255. Opaque
// black and transparent stay apart, as they differ in alpha.
QVariant color(const QColor &c)
{
    return QVariant::fromValue(c.rgba());
}

// The pointer leads into the given Input and must not outlive it. Null means there is no entry,
// which differs from an entry without keys: "cash no entry" passes the first, "cash keys missing"
// the second.
const Properties *propsOf(const Input &in)
{
    return in.properties ? &*in.properties : nullptr;
}

// Turns the short name in a row into a call of the real transformer. Each lambda hands on just
// what its transformer takes: cashColor, taxAmount and tax get the properties, the others the
// value, with hideUgliness added for kindImage and the clock for age. A further transformer needs
// a line here and rows in transform_data().
Transform transformer(const QString &name)
{
    // Built on the first call and kept for later rows. The lambdas capture nothing, so no state
    // passes from one row to the next.
    static const QHash<QString, Transform> all = {
        {"kindColor", [](const Input &in) { return color(QXTemplateKindToClolorTransformer::transformedValue(in.value)); }},
        {"kindImage", [](const Input &in) { return QVariant(QXItemToKindColorTransfomer::transformedValue(in.value, in.hideUgliness)); }},
        {"infoImage", [](const Input &in) { return QVariant(QXItemToInfoColorTransformer::transformedValue(in.value)); }},
        {"floatColor", [](const Input &in) { return color(QXFloatToColorTransformer::transformedValue(in.value)); }},
        {"cashColor", [](const Input &in) { return color(QXFloatCashToColorTransformer::transformedValue(propsOf(in))); }},
        {"openColor", [](const Input &in) { return color(OpenItemColorTransformer::transformedValue(in.value)); }},
        {"parentheses", [](const Input &in) { return QVariant(QXStringInParanthesesTransformer::transformedValue(in.value)); }},
        {"taxAmount", [](const Input &in) { return QVariant(QXTemplateTaxAmountTransformer::transformedValue(propsOf(in))); }},
        {"tax", [](const Input &in) { return QVariant(QXItemToTaxTransformer::transformedValue(propsOf(in))); }},
        {"kassenbuch", [](const Input &in) { return QVariant(QXIsKassenbuchTransformer::transformedValue(in.value)); }},
        {"attachment", [](const Input &in) { return QVariant(QXIsAttachmentTransformer::transformedValue(in.value)); }},
        {"perMille", [](const Input &in) { return QVariant(QXItemToPercentTransformer::transformedValue(in.value)); }},
        {"percent", [](const Input &in) { return QVariant(FloatToPerecentStringTransformer::transformedValue(in.value)); }},
        {"age", [](const Input &in) { return QVariant(QXDateToYearTransformer::transformedValue(in.value, in.now)); }},
        {"yearImage", [](const Input &in) { return QVariant(QXYearImageTransformer::transformedValue(in.value)); }},
        {"tabImage", [](const Input &in) { return QVariant(QXTabImageTransformer::transformedValue(in.value)); }},
    };
    // An unknown name gives an empty function rather than a failure here; transform() tests for it
    // before calling.
    return all.value(name);
}

Properties props(std::initializer_list<std::pair<const char *, Value>> pairs)
{
    Properties p;
    for (const auto &[key, value] : pairs)
        p.set(QString::fromLatin1(key), value);
    return p;
}

Value date(const QDateTime &dateTime)
{
    return Value::date(dateTime);
}

const Value kNone;
// Where only the sign counts, the rows expect NaN to go with the amounts from 0 up (green); where
// a number is printed, they expect an empty text.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Lets a QVariant hold an Input, which the "input" column and QFETCH rely on. It specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Input)

class TestTransformers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the test functions, and runs none of them if it fails.
    void initTestCase();
    void transform_data();
    // Runs once for each row of transform_data(), which Qt Test finds by its _data suffix.
    void transform();
    void images();
    void entryColumns();
};

void TestTransformers::initTestCase()
{
    // A QLocale constructed without arguments follows this default from here on. The rows for
    // parentheses expect the German form, such as 1.234,50.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The zone is only checked, not set: the environment has to supply it, for instance through
    // TZ. The dates in the age rows are local times.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
}

void TestTransformers::transform_data()
{
    // Names and types here must match the QFETCH calls in transform(), and their order must match
    // the order in which row() streams its values.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Input>("input");
    QTest::addColumn<QVariant>("expected");

    // Written out as numbers instead of calling red() and green() of the transformer, so a change
    // to those constants makes rows fail. The cash colours are held to the same two values.
    const QVariant red = color(QColor::fromRgbF(0.978f, 0.248f, 0.251f));
    const QVariant green = color(QColor::fromRgbF(0.133f, 0.769f, 0.132f));
    const QVariant black = color(Qt::black);
    const QVariant clear = color(Qt::transparent);
    const auto row = [](const char *tag, const char *name, const Input &input, const QVariant &expected) {
        QTest::newRow(tag) << QString::fromLatin1(name) << input << expected;
    };
    // Decodes UTF-8 because expected texts contain ö and ‰. A null and an empty QString compare
    // equal, so text("") accepts either.
    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };

    // The kind picks the colour, and the text "2" counts as the number 2. Kind 0, a missing kind
    // and NaN all end up fully transparent, not black.
    row("kind 1", "kindColor", {Value::fromInt(1)}, color(QColor::fromRgbF(1, 0.3f, 0.3f, 0.75f)));
    row("kind 2 as text", "kindColor", {Value::text("2")}, color(QColor::fromRgbF(0.294f, 0.98f, 0.431f, 0.75f)));
    row("kind 0", "kindColor", {Value::fromInt(0)}, clear);
    row("kind missing", "kindColor", {kNone}, clear);
    row("kind NaN", "kindColor", {Value::fromFloat(kNaN)}, clear);

    // hideUgliness is decided before the amount: even -5 gives the blank image. Without it a
    // missing amount gives no image name at all, while 0 already counts as green.
    row("kind image hidden, no amount", "kindImage", {kNone, {}, true}, text("tableBlankImage"));
    row("kind image hidden, expense", "kindImage", {Value::fromFloat(-5), {}, true}, text("tableBlankImage"));
    row("kind image no amount", "kindImage", {kNone}, text(""));
    row("kind image below 0", "kindImage", {Value::fromFloat(-0.01f)}, text("tableRedImage"));
    row("kind image 0", "kindImage", {Value::fromFloat(0)}, text("tableGreenImage"));
    row("kind image NaN", "kindImage", {Value::fromFloat(kNaN)}, text("tableGreenImage"));
    // This fixes the sign only: whether the text is read as -3.5 or cut to -3, it is below 0.
    row("kind image numeric text", "kindImage", {Value::text("-3,50")}, text("tableRedImage"));

    // Same split at 0 as for kindImage, but with the BIG images and without a way to hide them.
    row("info no amount", "infoImage", {kNone}, text(""));
    row("info below 0", "infoImage", {Value::fromFloat(-1)}, text("tableRedBIGImage"));
    row("info 0", "infoImage", {Value::fromFloat(0)}, text("tableGreenBIGImage"));
    row("info NaN", "infoImage", {Value::fromDouble(std::nan(""))}, text("tableGreenBIGImage"));

    row("float colour below 0", "floatColor", {Value::fromFloat(-1)}, red);
    row("float colour 0", "floatColor", {Value::fromFloat(0)}, green);
    // Unlike the images above, a colour has no "none" case: a missing amount is treated like 0.
    row("float colour missing", "floatColor", {kNone}, green);
    row("float colour NaN", "floatColor", {Value::fromFloat(kNaN)}, green);

    // Any sumEinnahme other than 0 should win, so 50 against 50 is green; red needs sumAusgabe
    // with sumEinnahme at 0. With nothing on either side the colour falls back to black.
    row("cash no entry", "cashColor", {kNone, std::nullopt}, black);
    row("cash paid out", "cashColor", {kNone, props({{"sumAusgabe", Value::fromFloat(50)}, {"sumEinnahme", Value::fromFloat(0)}})}, red);
    row("cash both", "cashColor", {kNone, props({{"sumAusgabe", Value::fromFloat(50)}, {"sumEinnahme", Value::fromFloat(50)}})}, green);
    row("cash both 0", "cashColor", {kNone, props({{"sumAusgabe", Value::fromFloat(0)}, {"sumEinnahme", Value::fromFloat(0)}})}, black);
    row("cash keys missing", "cashColor", {kNone, Properties()}, black);

    row("open set", "openColor", {Value::fromBool(true)}, color(QColor::fromRgbF(0.751f, 0.471f, 0.108f)));
    row("open not set", "openColor", {Value::fromBool(false)}, black);
    row("open missing", "openColor", {kNone}, black);

    // 1234.5 is exact in single precision, so the two decimals show no rounding. Integers get two
    // decimals as well, and a minus sign stays inside the parentheses.
    row("parentheses grouped", "parentheses", {Value::fromFloat(1234.5f)}, text("(1.234,50)"));
    row("parentheses negative", "parentheses", {Value::fromInt(-3)}, text("(-3,00)"));
    // The point in the text is a decimal point even under the German locale; taken as a grouping
    // mark it would give 125,00.
    row("parentheses numeric text", "parentheses", {Value::text("12.5")}, text("(12,50)"));
    row("parentheses missing", "parentheses", {kNone}, text(""));
    row("parentheses NaN", "parentheses", {Value::fromFloat(kNaN)}, text(""));

    row("account", "taxAmount", {kNone, props({{"accountNumber", Value::text("8400")}, {"account", Value::text("Erlöse 19 %")}})}, text("8400 Erlöse 19 %"));
    row("account no entry", "taxAmount", {kNone, std::nullopt}, text(""));

    // taxTag selects the form of the text: 1, 2 and 3 print the rate, 4 and 5 print fixed words,
    // and 7 prints nothing even with a rate of 19. With taxBool false the result is empty whatever
    // the tag.
    const auto entry = [](bool taxBool, int tag, const Value &rate) {
        return props({{"taxBool", Value::fromBool(taxBool)}, {"taxTag", Value::fromInt(tag)}, {"taxPerecent", rate}});
    };
    row("tax 19", "tax", {kNone, entry(true, 1, Value::fromFloat(19))}, text("(19%)"));
    row("tax 7.5", "tax", {kNone, entry(true, 2, Value::fromFloat(7.5f))}, text("(7.5%)"));
    // A missing rate counts as 0 and is printed, whereas a NaN rate in the next row suppresses the
    // whole text.
    row("tax rate missing", "tax", {kNone, entry(true, 3, kNone)}, text("(0%)"));
    row("tax rate NaN", "tax", {kNone, entry(true, 1, Value::fromFloat(kNaN))}, text(""));
    row("tax free", "tax", {kNone, entry(true, 4, kNone)}, text("(frei)"));
    row("tax not taxable", "tax", {kNone, entry(true, 5, kNone)}, text("(nicht)"));
    row("tax tag 7", "tax", {kNone, entry(true, 7, Value::fromFloat(19))}, text(""));
    row("tax off", "tax", {kNone, entry(false, 1, Value::fromFloat(19))}, text(""));
    row("tax no entry", "tax", {kNone, std::nullopt}, text(""));

    row("cash book marker", "kassenbuch", {Value::text("isKassenbuch")}, text("Kassenbucheintrag"));
    row("cash book three characters", "kassenbuch", {Value::text("abc")}, text(""));
    row("cash book missing", "kassenbuch", {kNone}, text(""));

    // The result is the name of an image, not the path. A text of three characters counts as no
    // attachment, just as "abc" gives no cash book label above.
    row("attachment", "attachment", {Value::text("/home/a/Dokumente/R1_2024.pdf")}, text("tableAtachmentTemplate"));
    row("attachment three characters", "attachment", {Value::text("a.b")}, text(""));
    row("attachment missing", "attachment", {kNone}, text(""));

    row("per mille", "perMille", {Value::fromBool(true)}, text("‰"));
    row("per mille off", "perMille", {Value::fromBool(false)}, text(""));
    row("per mille missing", "perMille", {kNone}, text(""));

    row("percent 19", "percent", {Value::fromFloat(19)}, text("19 %"));
    row("percent 7.5", "percent", {Value::fromFloat(7.5f)}, text("7.5 %"));
    // 0.1f widened to double is 0.10000000149..., so the text has to be formed with single
    // precision to read 0.1. These texts keep the decimal point, unlike those in parentheses.
    row("percent single precision", "percent", {Value::fromFloat(0.1f)}, text("0.1 %"));
    row("percent missing", "percent", {kNone}, text(""));
    row("percent NaN", "percent", {Value::fromFloat(kNaN)}, text(""));

    // The same clock the inputs use by default, so addYears(-2) is exactly two years old: 15 March
    // 2022, 12:00. One day later the second year is not complete, and the singular "Jahr" is due.
    const QDateTime now = Input::defaultNow();
    const QDateTime leapDay(QDate(2020, 2, 29), QTime(12, 0));
    row("age missing", "age", {kNone}, text(""));
    row("age not a date", "age", {Value::text("2020")}, text(""));
    row("age two years to the second", "age", {date(now.addYears(-2))}, text("2 Jahre"));
    row("age one day less", "age", {date(now.addYears(-2).addDays(1))}, text("1 Jahr"));
    row("age ten years", "age", {date(now.addYears(-10).addSecs(-1))}, text("10 Jahre"));
    // A date ahead of the clock does not give a negative or zero age; it reads as one year.
    row("age future", "age", {date(now.addYears(3))}, text("1 Jahr"));
    // 29 February plus whole years falls on the 28th in common years.
    row("age 29 February on 28 February", "age",
        {date(leapDay), {}, false, QDateTime(QDate(2022, 2, 28), QTime(12, 0))}, text("2 Jahre"));
    // The time of day counts too: at 11:59 the second year still lacks a minute.
    row("age 29 February a minute before", "age",
        {date(leapDay), {}, false, QDateTime(QDate(2022, 2, 28), QTime(11, 59))}, text("1 Jahr"));
    // 2024 has a 29 February, so the fourth year is complete on that day at noon.
    row("age 29 February on 29 February", "age",
        {date(leapDay), {}, false, QDateTime(QDate(2024, 2, 29), QTime(12, 0))}, text("4 Jahre"));

    row("year image", "yearImage", {Value::text("2024")}, text("miniYearTemplate"));
    row("tab image", "tabImage", {kNone}, text("miniTabTemplate"));
}

void TestTransformers::transform()
{
    QFETCH(QString, name);
    QFETCH(Input, input);
    QFETCH(QVariant, expected);
    const Transform transform = transformer(name);
    // Calling an empty std::function throws std::bad_function_call; this stops first and prints
    // the name that was not found.
    QVERIFY2(bool(transform), qPrintable(name));
    QCOMPARE(transform(input), expected);
}

void TestTransformers::images()
{
    // These are the non-empty image names expected in transform_data(). A new name there belongs
    // here too, or nothing checks that it loads.
    for (const char *name : {"tableBlankImage", "tableRedImage", "tableGreenImage", "tableRedBIGImage",
                             "tableGreenBIGImage", "tableAtachmentTemplate", "miniYearTemplate",
                             "miniTabTemplate"}) {
        const QImage image = ControlImages::named(QString::fromLatin1(name));
        QVERIFY2(!image.isNull(), name);
        // The size is taken after dividing by the device pixel ratio, so a 32×32 image with ratio
        // 2 passes as well.
        QCOMPARE(image.deviceIndependentSize(), QSizeF(16, 16));
    }
    // An empty name is how the transformers say "no image", so it must give a null image.
    QVERIFY(ControlImages::named(QString()).isNull());
    // A missing image is reported once, however often it is asked for.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no image \"tableMissing\""));
    // The first request has to produce the warning announced above, or the test fails. It works
    // only if nothing in this process asked for the name before.
    QVERIFY(ControlImages::named(QStringLiteral("tableMissing")).isNull());
    // From here on the same warning is a failure, so the second request must stay silent and still
    // return a null image.
    QTest::failOnWarning(QRegularExpression("tableMissing"));
    QVERIFY(ControlImages::named(QStringLiteral("tableMissing")).isNull());
}

void TestTransformers::entryColumns()
{
    auto expense = std::make_shared<Item>();
    expense->setValue(QStringLiteral("finalAmountWith"), Value::fromFloat(-119));
    expense->setValue(QStringLiteral("taxBool"), Value::fromBool(true));
    expense->setValue(QStringLiteral("taxTag"), Value::fromInt(1));
    expense->setValue(QStringLiteral("taxPerecent"), Value::fromFloat(19));
    expense->setValue(QStringLiteral("filePath"), Value::text("/tmp/beleg.pdf"));
    // Only the amount is set, so this entry covers the missing tax and attachment cases in row 1.
    auto income = std::make_shared<Item>();
    income->setValue(QStringLiteral("finalAmountWith"), Value::fromFloat(50));

    ListController controller;
    controller.setObjectClass<Item>();
    ListController::Column amount(QStringLiteral("finalAmountWith"), QStringLiteral("Brutto"));
    amount.color = [](const Record &r) {
        return QXFloatToColorTransformer::transformedValue(r.value(QStringLiteral("finalAmountWith")));
    };
    // The position in this list is the column number used below: 0 attachment, 1 tax mark, 2
    // amount.
    controller.setColumns({EntryRowColumns::attachmentColumn(), EntryRowColumns::taxMarkColumn(), amount});
    controller.addObjects({expense, income});

    const auto data = [&](int row, int column, int role) { return controller.data(controller.index(row, column), role); };
    // The attachment cell shows its image alone; the file path must not appear as text.
    QCOMPARE(data(0, 0, Qt::DisplayRole).toString(), QString());
    QCOMPARE(data(0, 0, Qt::DecorationRole).value<QImage>(),
             ControlImages::named(QStringLiteral("tableAtachmentTemplate")));
    // Without a path the cell returns an invalid QVariant, not one that holds a null image.
    QVERIFY(!data(1, 0, Qt::DecorationRole).isValid());
    QCOMPARE(data(0, 1, Qt::DisplayRole).toString(), QStringLiteral("(19%)"));
    QCOMPARE(data(1, 1, Qt::DisplayRole).toString(), QString());
    QCOMPARE(data(0, 2, Qt::ForegroundRole).value<QColor>(), QXFloatToColorTransformer::red());
    QCOMPARE(data(1, 2, Qt::ForegroundRole).value<QColor>(), QXFloatToColorTransformer::green());
    // A column without a colour leaves the role invalid, so a view falls back to its own text
    // colour.
    QVERIFY(!data(0, 1, Qt::ForegroundRole).isValid());
    // The raw value stays reachable under the column's key.
    QCOMPARE(data(0, 1, ListController::ValueRole).value<Value>(), Value::fromInt(1));

    // These helpers take the entry itself, without a controller. The amounts -119 and 50 select
    // red and green.
    QCOMPARE(EntryRowColumns::infoImage(*expense), ControlImages::named(QStringLiteral("tableRedBIGImage")));
    QCOMPARE(EntryRowColumns::infoImage(*income), ControlImages::named(QStringLiteral("tableGreenBIGImage")));
    QVERIFY(EntryRowColumns::attachmentImage(*income).isNull());
}

// Starts a QCoreApplication without a GUI, which is enough for QImage and QColor; QPixmap would
// need a QGuiApplication.
QTEST_GUILESS_MAIN(TestTransformers)
#include "tst_transformers.moc"
