/*
 * Starts the program on simulated screens and checks by geometry that its windows, sheets and
 * buttons lie within the free area, and by recorded text that the table columns stay readable.
 * startOn() builds the same January for the tests and shows the main window on the chosen screen;
 * a test then triggers an action, waits for the window to settle and compares global rectangles
 * with the screen's area. The data functions supply strings that steer the tests, as screen names,
 * action names or words looked for in a row's name. Settings that have to hold from the start are
 * written between init(), which resets the home, and startOn(). The checks in helpers and lambdas
 * end only that helper, so the tests ask currentTestFailed() after them.
 */
#include "controls/windowgeometry.h"
#include "controls/windowplacement.h"
#include "entries/entriestable.h"
#include "app/entrysettings.h"
#include "export/exportcontroller.h"
#include "export/exportsheet.h"
#include "model/client.h"
#include "model/item.h"
#include "model/recordkeys.h"
#include "model/thelist.h"
#include "model/year.h"
#include "shell/featureactions.h"
#include "shell/offscreenscreens.h"
#include "shell/preferencepanel.h"
#include "shell/programfixture.h"
#include "shell/shellsettings.h"
#include "statement/statementcontroller.h"
#include "statement/statementsettings.h"
#include "statement/voranmeldungwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextItem>
#include <QTimer>
#include <QToolBar>

#include <climits>

namespace {

// The texts a widget draws, each with where it starts (in the widget's coordinates): what a
// user reads, without comparing pixels.
class TextRecorder : public QPaintDevice
{
public:
    // One piece of text as the painter handed it over. A cell or heading may arrive in several
    // pieces, which textShown() joins again.
    struct Text
    {
        // The left end of the text's baseline, not the corner of its box, after the painter's
        // transform.
        QPointF at;
        QString text;
    };

    explicit TextRecorder(const QSize &size)
        : m_size(size)
    {}
    ~TextRecorder() override = default;

    // The engine is handed out non-const from a const method, which is why m_engine is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Text> &texts() const { return m_engine.texts; }

protected:
    // Describes a 32-bit surface of 96 dots per inch at a pixel ratio of 1, so fonts and layout
    // are measured in plain pixels.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Pixels to millimetres at 96 dpi: 25.4 / 96 equals 254 / 960, kept in whole numbers.
            // A width of 960 gives 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The same ratio of 1 once more, in the fixed-point form from which Qt works out
            // fractional ratios.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Keeps the texts and drops every other kind of drawing. The empty overrides are needed so
    // that nothing falls back to the base class, which would try to break shapes down into other
    // primitives.
    class Engine : public QPaintEngine
    {
    public:
        // With all features claimed, the painter leaves transforms to the engine instead of
        // applying them first. That is why updateState() has to follow them.
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {}
        // The list is not emptied here, so several painters opened one after another on the same
        // recorder add to one list. A fresh recording needs a fresh TextRecorder, as in textsOf().
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            // The transform is valid in the state only when its dirty flag is set; otherwise the
            // one remembered from before still holds.
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
        }
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            // `at` comes in the painter's own coordinates. Mapping it puts texts drawn under a
            // translation, for instance cell by cell, into the common coordinates that textShown()
            // compares.
            texts.append({m_transform.map(at), item.text()});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &,
                       Qt::ImageConversionFlags) override
        {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        Type type() const override { return QPaintEngine::User; }

        QList<Text> texts;

    private:
        QTransform m_transform;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// What `widget` shows between `left` and `right` (its own x coordinates) on the line through
// `y`, the pieces joined left to right.
QString textShown(const QList<TextRecorder::Text> &texts, int left, int right, int top, int bottom)
{
    QList<TextRecorder::Text> inside;
    for (const TextRecorder::Text &text : texts) {
        // Only the start of a text decides. The right edge is excluded, so a text starting exactly
        // on the border of two columns counts for the right one alone: with columns 0 to 100 and
        // 100 to 180, a start at 100 belongs to the second.
        if (text.at.x() >= left && text.at.x() < right && text.at.y() >= top &&
            text.at.y() <= bottom)
            inside.append(text);
    }
    // Pieces come in painting order, which need not be reading order.
    std::sort(inside.begin(), inside.end(),
              [](const auto &a, const auto &b) { return a.at.x() < b.at.x(); });
    QString joined;
    for (const TextRecorder::Text &text : inside)
        joined += text.text;
    return joined;
}

QList<TextRecorder::Text> textsOf(QWidget *widget)
{
    TextRecorder recorder(widget->size());
    // Only children are drawn beside the widget itself, without the window background. Painting
    // happens within this call, so the texts show the layout of this very moment.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

// An entry of January 2026 at 19 % VAT. The sign of `gross` chooses the kind, 1 below zero and 2
// otherwise, and the day also numbers the receipt: day 7 gives "RE-2026-007".
ItemPtr entry(int day, const QString &title, const QString &account, double gross)
{
    auto item = std::make_shared<Item>();
    item->setValue(ItemKey::title, Value::text(title));
    // Noon keeps the entry well inside its day.
    item->setValue(ItemKey::date, Value::date(QDateTime(QDate(2026, 1, day), QTime(12, 0))));
    item->setValue(ItemKey::kind, Value::fromInt(gross < 0 ? 1 : 2));
    item->setValue(ItemKey::misc1,
                   Value::text(QStringLiteral("RE-2026-%1").arg(day, 3, 10, QLatin1Char('0'))));
    item->setValue(ItemKey::group, Value::text(QStringLiteral("Büromaterial und Porto")));
    item->setValue(ItemKey::account, Value::text(account));
    item->setValue(ItemKey::taxBool, Value::fromBool(true));
    item->setValue(ItemKey::taxTag, Value::fromInt(1));
    item->setValue(ItemKey::taxPerecent, Value::fromFloat(19));
    // Amounts are narrowed to single precision: -1234567.89 becomes -1234567.875. A test therefore
    // compares a drawn cell with the model's own text, not with the literal given here.
    item->setValue(ItemKey::finalAmountWith, Value::fromFloat(float(gross)));
    item->setValue(ItemKey::finalAmount, Value::fromFloat(float(gross)));
    return item;
}

// The widget without any window frame, in the screen coordinates that availableGeometry() and
// frameGeometry() use as well.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Null when no screen has that name; the names are those in the configuration in main().
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace

// Every window and sheet fits the free area of a small screen (1024×700) as well as a large one
// (1600×1000): its frame and its buttons on screen, its content scrolling; and the entries
// table beside the attachment panel keeps the date, the amount and the tax mark in view.
class TestWindowFit : public QObject, protected ProgramFixture
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void amountsBesideTheAttachmentPanel_data();
    void amountsBesideTheAttachmentPanel();
    void everyWindowFits_data();
    void everyWindowFits();

private:
    // The program with a January of a dozen entries, its main window shown on `screen`, as
    // large as 1100×700 allows.
    void startOn(QScreen *screen);
    QAction *feature(const char *name) const
    {
        return m_window->featureActions()->action(QString::fromLatin1(name));
    }
};

void TestWindowFit::initTestCase()
{
    // A failure in initTestCase() makes QTest skip the tests, so they may use the result of
    // screenNamed() without asking again.
    QVERIFY2(screenNamed(QStringLiteral("small")) && screenNamed(QStringLiteral("large")),
             "the offscreen screens of main() are missing");
    // The free area must equal the whole configured screen, since the expectations further down
    // rest on these exact sizes.
    QCOMPARE(screenNamed(QStringLiteral("small"))->availableGeometry().size(), QSize(1024, 700));
    QCOMPARE(screenNamed(QStringLiteral("large"))->availableGeometry().size(), QSize(1600, 1000));
    QCOMPARE(screenNamed(QStringLiteral("panel"))->availableGeometry().size(), QSize(1024, 640));
}

void TestWindowFit::init()
{
    resetHome(QStringLiteral("fit.conf"));
}

void TestWindowFit::cleanup()
{
    stopProgram();
}

void TestWindowFit::startOn(QScreen *screen)
{
    // Both settings are written before the program starts, so they hold from its first moment.
    // Clearing the alerts after startProgram() leaves out whatever the start itself reported.
    Settings::shared().setBool(ShellSettings::isResizeAllowed, true);
    Settings::shared().setBool(EntrySettings::firstStepsDone, true);
    startProgram();
    m_alerts->clear();
    if (!m_delegate->currentClient())
        m_delegate->createClient();
    QList<ItemPtr> entries;
    // Odd days get a long negative amount and even days a short positive one, six of each. The
    // long ones demand a wide amount column, and the long titles leave the table something to cut.
    for (int day = 1; day <= 12; ++day) {
        entries.append(entry(day,
                             QStringLiteral("Druckerpapier und Toner für das Büro %1").arg(day),
                             QStringLiteral("Bürobedarf 4930"), day % 2 ? -1234567.89 : 2380.0));
    }
    // The records are built from the inside out and the year is handed to the client last,
    // complete with its period and entries. The two comparisons then prove that the lists have
    // picked up the new period and its twelve entries.
    auto period = std::make_shared<Thelist>();
    period->setValue(ThelistKey::title, Value::text(QStringLiteral("Januar")));
    period->setItems(makeList<Item>(entries));
    auto year = std::make_shared<Year>();
    year->setValue(YearKey::dateValue, Value::text(QStringLiteral("2026")));
    year->setThelists(makeList<Thelist>({period}));
    m_delegate->currentClient()->setTheYears(makeList<Year>({year}));
    QCOMPARE(m_delegate->listController()->selectedObject(), RecordPtr(period));
    QCOMPARE(m_delegate->itemsController()->arrangedObjects().size(), 12);

    const QRect area = screen->availableGeometry();
    // Two pixels stay free on each side, so that a thin frame still fits. On the small screen
    // 1100×700 shrinks to 1020×696; on the large one it stays as it is.
    m_window->setGeometry(QRect(area.topLeft() + QPoint(2, 2),
                                QSize(1100, 700).boundedTo(area.size() - QSize(4, 4))));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The later checks use the area of `screen`, so the main window has to be there before
    // anything opens from it.
    QCOMPARE(m_window->screen(), screen);
}

void TestWindowFit::windowsFitTheScreen_data()
{
    // Two screens by five windows make ten rows. The window text is not just a label:
    // windowsFitTheScreen() looks for "Voranmeldung", "always", "clicked", "help" and
    // "Einstellungen" in it, so rewording a row changes what it tests.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    for (const char *screen : {"small", "large"}) {
        for (const char *window :
             {"Voranmeldung", "Voranmeldung, help always shown", "Voranmeldung, help clicked open",
              "Export", "Einstellungen, left low on the screen"}) {
            QTest::addRow("%s: %s", screen, window) << screen << window;
        }
    }
}

void TestWindowFit::windowsFitTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QScreen *target = screenNamed(screen);
    const QRect area = target->availableGeometry();
    const bool small = screen == QLatin1String("small");
    // Stored before startOn(), so the frame is there when the program starts. On the small screen
    // it lies at 256,399 with 400×280 and ends at y 678, just above the lower edge at 699.
    if (window.startsWith(QLatin1String("Einstellungen"))) {
        // Left low on the screen with a small pane: a larger one would run off.
        Settings::shared().setString(
            WindowGeometry::frameKey(QStringLiteral("preferences")),
            WindowPlacement::frameText(
                QRect(area.left() + area.width() / 4, area.bottom() - 300, 400, 280)));
    }
    startOn(target);
    // A failed check inside startOn() returns from startOn() alone; without this question the test
    // would go on with a half-built program.
    if (QTest::currentTestFailed())
        return;
    // Set before the window is opened, since its help panel is expected to follow this setting on
    // opening. The row "help clicked open" starts with the setting off.
    Settings::shared().setBool(StatementSettings::alwaysShowHelp,
                               window.contains(QLatin1String("always")));

    // The window's frame inside the free area, and each of `buttons` whole on it.
    const auto fits = [&](QWidget *shown, const QList<QWidget *> &buttons) {
        const QString name = shown->objectName();
        QVERIFY2(area.contains(shown->frameGeometry()),
                 qPrintable(name + QStringLiteral(" at %1,%2 %3×%4")
                                       .arg(shown->frameGeometry().x())
                                       .arg(shown->frameGeometry().y())
                                       .arg(shown->frameGeometry().width())
                                       .arg(shown->frameGeometry().height())));
        for (QWidget *button : buttons) {
            // isVisible() is also true for a button that is clipped or pushed out of its window,
            // so two more checks follow: on the screen's free area, and inside the window's own
            // interior.
            QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
            QVERIFY2(area.contains(globalRect(button)), qPrintable(button->objectName()));
            QVERIFY2(shown->geometry().contains(globalRect(button)),
                     qPrintable(button->objectName()));
        }
    };

    if (window.startsWith(QLatin1String("Voranmeldung"))) {
        feature("voranmeldungButton")->trigger();
        auto *w = m_window->findChild<VoranmeldungWindow *>();
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *statement = m_window->findChild<StatementController *>();
        // The figures are worked out while the event loop runs. Both the controller and the window
        // must be idle, otherwise a late refresh could still change the layout being measured.
        QTRY_VERIFY_WITH_TIMEOUT(!statement->isRefreshing() && !w->isBusy(), 20000);
        if (window.contains(QLatin1String("clicked"))) {
            // The panel has to be closed first, or its being open afterwards would say nothing
            // about the click.
            QVERIFY(!w->helpPanel->isVisible());
            QTest::mouseClick(w->taxHelpButton, Qt::LeftButton);
        }
        // "help" occurs in both help rows, so the panel must be open in those two and closed in
        // the plain one.
        QCOMPARE(w->helpPanel->isVisible(), window.contains(QLatin1String("help")));
        QCOMPARE(w->screen(), target);
        QList<QWidget *> buttons{w->calculateButton, w->printAbrechnungButton, w->taxHelpButton,
                                 w->tabs};
        if (w->helpPanel->isVisible())
            buttons.append(w->helpPanel);
        fits(w, buttons);
        if (QTest::currentTestFailed())
            return;
        // What the small screen has no room for scrolls into view.
        auto *scroller = w->findChild<QScrollArea *>(QStringLiteral("figuresScroller"));
        QVERIFY(scroller);
        for (QWidget *inside :
             QList<QWidget *>{w->bookButton, w->winstonButton, w->figureField(VatFigures::Saldo)}) {
            // Each widget is checked right after it was scrolled to, because scrolling to the next
            // may move it out again. Margins of 0 ask for no more than the widget itself, which
            // would otherwise have to fit with space around it.
            scroller->ensureWidgetVisible(inside, 0, 0);
            QVERIFY2(scroller->viewport()->rect().contains(
                         QRect(inside->mapTo(scroller->viewport(), QPoint()), inside->size())),
                     qPrintable(inside->objectName()));
            QVERIFY2(area.contains(globalRect(inside)), qPrintable(inside->objectName()));
        }
        if (!small) {
            // A large screen has room for all of them.
            QCOMPARE(scroller->verticalScrollBar()->maximum(), 0);
            QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
        }
        w->close();
    } else if (window == QLatin1String("Export")) {
        feature("exportButton")->trigger();
        auto *controller = m_window->findChild<ExportController *>();
        // The controller has no sheet before the export is opened, so the pointer is asked before
        // its visibility. After Cancel it must be null again.
        QTRY_VERIFY(controller->sheet() && controller->sheet()->isVisible());
        ExportSheet *sheet = controller->sheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // The button becomes enabled only after some work in the event loop, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->exportButton()->isEnabled(), 20000);
        fits(sheet,
             QList<QWidget *>{sheet->cancelButton(), sheet->exportButton(), sheet->kindChooser()});
        if (QTest::currentTestFailed())
            return;
        // Over the window it belongs to; on the large screen as large as it is made.
        QVERIFY(qAbs(sheet->frameGeometry().center().x() -
                     m_window->frameGeometry().center().x()) <= 2);
        // A height of 760 exceeds the 700 of the small screen, so the full size can be demanded on
        // the large one only.
        if (!small)
            QCOMPARE(sheet->size(), QSize(640, 760));
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!controller->sheet());
    } else {
        QTest::keyClick(m_window.get(), Qt::Key_Comma, Qt::ControlModifier);
        QXPreferencePanel *prefs = m_window->preferences();
        QTRY_VERIFY(prefs->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(prefs));
        QCOMPARE(prefs->screen(), target);
        auto *toolbar = prefs->findChild<QToolBar *>();
        // Every pane in turn: the window stays within the free area with its toolbar whole.
        for (const char *item :
             {"TemplatesItemIdentifier", "DatevIdentifier", "AccountItemIdentifier",
              "GeneralItemIdentifier", "CategoriesItemIdentifier", "DataItemIdentifier"}) {
            QAction *action = prefs->findChild<QAction *>(QString::fromLatin1(item));
            QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
            QVERIFY(action->isChecked());
            QList<QWidget *> buttons;
            // A tool bar too narrow for its items hides some behind an extension button; a hidden
            // one fails the visibility check in `fits`. Items without text are left out, as they
            // are no pane to choose.
            for (QAction *paneItem : toolbar->actions()) {
                if (!paneItem->text().isEmpty())
                    buttons.append(toolbar->widgetForAction(paneItem));
            }
            fits(prefs, buttons);
            if (QTest::currentTestFailed())
                return;
            if (!small) {
                // The large screen has room for every pane whole: nothing scrolls.
                auto *scroller = prefs->findChild<QScrollArea *>(QStringLiteral("paneScroller"));
                QVERIFY(scroller);
                // A lambda, so that the numbers in the message are read after the wait and not
                // before the layout has settled.
                const auto scrolls = [scroller, prefs] {
                    return QStringLiteral("%1×%2 pane %3 scrolls %4/%5")
                        .arg(prefs->width())
                        .arg(prefs->height())
                        .arg(prefs->currentPaneTitle())
                        .arg(scroller->horizontalScrollBar()->maximum())
                        .arg(scroller->verticalScrollBar()->maximum());
                };
                QTRY_VERIFY2(scroller->horizontalScrollBar()->maximum() == 0 &&
                                 scroller->verticalScrollBar()->maximum() == 0,
                             qPrintable(scrolls()));
            }
        }
        prefs->close();
    }
}

void TestWindowFit::amountsBesideTheAttachmentPanel_data()
{
    QTest::addColumn<bool>("narrowest");
    QTest::newRow("1100×700") << false;
    QTest::newRow("as narrow as the window goes") << true;
}

void TestWindowFit::amountsBesideTheAttachmentPanel()
{
    QFETCH(bool, narrowest);
    // Only the large screen leaves the window its full 1100×700; on the small one startOn() would
    // cut it down.
    startOn(screenNamed(QStringLiteral("large")));
    if (QTest::currentTestFailed())
        return;
    // Anhänge → Anhangsbereich
    m_window->findChild<QAction *>(QStringLiteral("attachmentPanel"))->trigger();
    QVERIFY(m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"))->isVisible());
    QTest::qWait(50);
    // Opening the panel must not widen the window: the table has to give up the room instead,
    // which is what the rest of the test measures.
    QCOMPARE(m_window->size(), QSize(1100, 700));
    if (narrowest) {
        // The minimum is asked for with the panel already open, so it includes the panel. The
        // check below 1000 makes sure that this row really is narrower than the other.
        m_window->resize(m_window->minimumSizeHint().width(), 700);
        QTest::qWait(50);
        QVERIFY(m_window->width() < 1000);
    }
    auto *table = m_window->findChild<EntriesTable *>();
    QVERIFY(table && table->isVisible());
    QHeaderView *header = table->horizontalHeader();
    QAbstractItemModel *model = table->model();
    const int viewport = table->viewport()->width();
    int title = -1;
    // Columns are found by their heading, not by a fixed number. Column 0 is left out of the later
    // loops too, so a title at 0 counts as a failure just like a missing one at -1.
    for (int column = 0; column < header->count(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == QLatin1String("Bezeichnung"))
            title = column;
    }
    QVERIFY(title > 0);

    // Headings and cells as drawn.
    const QList<TextRecorder::Text> headings = textsOf(header);
    // Recorded once, after the last resize. Everything below compares these texts with current
    // section positions, so nothing in between may change the layout.
    const QList<TextRecorder::Text> cells = textsOf(table->viewport());
    const QRect firstRow = table->visualRect(model->index(0, 0));
    const auto heading = [&](int column) {
        // Header and table viewport share their x coordinates, so the same section position serves
        // for headings and cells.
        const int left = header->sectionViewportPosition(column);
        return textShown(headings, left, left + header->sectionSize(column), 0, header->height());
    };
    const auto cell = [&](int column) {
        const int left = header->sectionViewportPosition(column);
        return textShown(cells, left, left + header->sectionSize(column), firstRow.top(),
                         firstRow.bottom());
    };

    for (int column = 1; column < header->count(); ++column) {
        const QString name = model->headerData(column, Qt::Horizontal).toString();
        if (name != QLatin1String("Datum") && name != QLatin1String("Brutto") &&
            name != QLatin1String("USt."))
            continue;
        // Wholly in view, heading and first cell whole.
        const int left = header->sectionViewportPosition(column);
        // A column of width 80 at 640 ends at 720 and fails in a viewport of 700, with "640+80 of
        // 700" in the message.
        QVERIFY2(left >= 0 && left + header->sectionSize(column) <= viewport,
                 qPrintable(name + QStringLiteral(" %1+%2 of %3")
                                       .arg(left)
                                       .arg(header->sectionSize(column))
                                       .arg(viewport)));
        QCOMPARE(heading(column), name);
        const QString shown = model->index(0, column).data().toString();
        QVERIFY(!shown.isEmpty());
        // The drawn text equals the model's full text only if nothing was cut off, so an amount
        // ending in "…" fails here.
        QCOMPARE(cell(column), shown);
    }
    // The title gives way first, then the category: each cut with "…" where its text is too
    // long for it.
    int cut = 0;
    for (int column = 1; column < header->count(); ++column) {
        const QString full = model->index(0, column).data().toString();
        const QString shown = cell(column);
        // Hidden columns have width 0, and uncut cells need no further check.
        if (header->sectionSize(column) == 0 || shown == full)
            continue;
        // What stands before the "…" must be the beginning of the full text: "Druckerpapier und
        // To…" passes for a title starting with "Druckerpapier und Toner".
        QVERIFY2(shown.endsWith(QStringLiteral("…")) && full.startsWith(shown.chopped(1)),
                 qPrintable(shown));
        ++cut;
    }
    QVERIFY(cell(title).endsWith(QStringLiteral("…")));
    // At full width the title alone may be cut; at the narrowest at least one more column has to
    // give way. Together with the scroll bar's range of 0 this shows that the table made room by
    // cutting, not by scrolling.
    QVERIFY(cut >= (narrowest ? 2 : 1));
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

void TestWindowFit::everyWindowFits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("then");
    // What opens each window: its action (none for the main window alone), then the button in it
    // that opens the next one.
    struct Road
    {
        // Names the row in the test's output and has no other effect.
        const char *name;
        // Looked up by everyWindowFits() among the feature actions first, then as the object name
        // of an action in the main window.
        const char *action;
        // The object name of a button, searched for in the main window and in the windows opened
        // before; empty when there is no second step.
        const char *then;
    };
    const Road roads[] = {
        {"Hauptfenster", "", ""},
        {"Anhangsbereich", "attachmentPanel", ""},
        {"Anhangsbereich, Scannen", "attachmentPanel", "scanButton"},
        {"Posten mit Hilfe", "addItemButton", ""},
        {"Einstellungen", "showPrefs", ""},
        {"Voranmeldung mit Hilfe", "voranmeldungButton", ""},
        {"Übersicht exportieren", "exportButton", ""},
        {"Übersicht drucken, Vorschau", "printButton", "previewJournalButton"},
        {"Berichte", "journalButton", ""},
        {"Eigene Berichte", "customReportsButton", ""},
        {"Kassenbuch", "kassenBuchButton", ""},
        {"Inventar", "inventoryButton", ""},
        {"Abschreibungen", "allowanceButton", ""},
        {"Jahresübersicht", "uebersichtBuchButton", ""},
        {"Suche", "searchButton", ""},
        {"Posten importieren", "openCSVImport", ""},
        {"Steuersätze", "editRates", ""},
        {"Jahr bearbeiten", "editYear", ""},
        {"Abrechnung bearbeiten", "editList", ""},
        {"Hilfe", "toggleHelp", ""},
        {"Dokumente", "toggleDocs", ""},
        {"Handbuch", "showIBookWindow", ""},
        {"Willkommen", "showWelcome", ""},
        {"Erste Schritte", "openSheetFirst", ""},
        {"Symbolleiste anpassen", "customizeToolbar", ""},
    };
    // Twenty-five roads on two screens make fifty rows. "panel" is as wide as "small" but 60
    // lower, so it is the tighter of the two.
    for (const char *screen : {"small", "panel"}) {
        for (const Road &road : roads)
            QTest::addRow("%s: %s", screen, road.name) << screen << road.action << road.then;
    }
}

void TestWindowFit::everyWindowFits()
{
    QFETCH(QString, screen);
    QFETCH(QString, action);
    QFETCH(QString, then);
    QScreen *target = screenNamed(screen);
    const QRect area = target->availableGeometry();
    // Each window with its help beside it, where it has one.
    Settings::shared().setBool(StatementSettings::alwaysShowHelp, true);
    Settings::shared().setBool(QStringLiteral("prefsAlwaysShowItemHelpDawer"), true);
    startOn(target);
    if (QTest::currentTestFailed())
        return;

    // Every window's frame within the free area, and every button of it that does not scroll
    // whole on it and within its window.
    const auto fit = [&](const QList<QWidget *> &windows) {
        for (QWidget *window : windows) {
            const QString name = window->objectName() + QLatin1Char(' ') +
                                 QString::fromLatin1(window->metaObject()->className());
            const QRect frame = window->frameGeometry();
            QVERIFY2(area.contains(frame), qPrintable(name + QStringLiteral(" at %1,%2 %3×%4")
                                                                 .arg(frame.x())
                                                                 .arg(frame.y())
                                                                 .arg(frame.width())
                                                                 .arg(frame.height())));
            // The search goes down through child dialogs as well, so buttons whose window() is
            // another one are skipped; they are checked with their own window if that is in the
            // list.
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
                // A button of no size shows nothing to press.
                if (!button->isVisible() || button->size().isEmpty() || button->window() != window)
                    continue;
                bool scrolls = false;
                // Walks up from the button to its window. One scroll area on the way is enough to
                // leave the button out, since it may rightly lie outside the visible part.
                for (QWidget *up = button->parentWidget(); up && up != window;
                     up = up->parentWidget())
                    scrolls = scrolls || qobject_cast<QAbstractScrollArea *>(up);
                if (scrolls)
                    continue;
                const QString label = name + QStringLiteral(": ") + button->objectName() +
                                      QLatin1Char(' ') + button->text();
                QVERIFY2(area.contains(globalRect(button)), qPrintable(label));
                QVERIFY2(window->geometry().contains(globalRect(button)), qPrintable(label));
            }
        }
    };
    // The visible top-level windows, the main window among them. Menus are passed over because
    // they come and go with a click.
    const auto shown = [] {
        QList<QWidget *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && !qobject_cast<QMenu *>(widget))
                windows.append(widget);
        }
        return windows;
    };
    // Opens windows by `open` and checks them with the main window as soon as they have settled,
    // within a dialog's own loop too; then the dialog is closed. Some windows close for good:
    // those opened are kept while they last.
    QList<QPointer<QWidget>> kept;
    const auto openAndFit = [&](const std::function<void()> &open) {
        // Whatever is visible before `open` does not count as opened, so a second call sees the
        // windows of the first as old.
        const QList<QWidget *> before = shown();
        bool checked = false;
        int rounds = 0;
        QTimer poll;
        poll.setInterval(100);
        // The timer is started before `open` is called because a dialog run with exec() does not
        // return until it is closed; its nested loop still delivers the ticks, and the check runs
        // there.
        connect(&poll, &QTimer::timeout, this, [&] {
            QList<QWidget *> opened;
            for (QWidget *window : shown()) {
                if (!before.contains(window))
                    opened.append(window);
            }
            // A panel inside the main window opens no window of its own.
            ++rounds;
            // Ticks are counted from the start, 100 ms apart. An opened window is checked at the
            // fifth tick, after about half a second; with none, the wait ends at the fifteenth. A
            // window that first appears at tick 7 is checked at that same tick.
            if (opened.isEmpty() ? rounds < 15 : rounds < 5)
                return;
            // Stopped before the checks, so that closing a dialog cannot bring another round.
            poll.stop();
            checked = true;
            for (QWidget *window : opened) {
                qInfo().noquote() << window->objectName() << window->frameGeometry();
                kept.append(window);
            }
            // A failure inside `fit` returns only from `fit`, so the modal dialog below is still
            // closed and `open` can come back.
            fit(opened + QList<QWidget *>{m_window.get()});
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        poll.start();
        open();
        // After a modal dialog `checked` is already true. For other windows this wait runs the
        // event loop in which the timer ticks; it also keeps the local variables alive that the
        // timer's lambda uses by reference.
        QTRY_VERIFY_WITH_TIMEOUT(checked, 20000);
    };

    if (action.isEmpty()) {
        fit({m_window.get()});
        return;
    }
    QAction *opener = m_window->featureActions()->action(action);
    if (!opener)
        opener = m_window->findChild<QAction *>(action);
    QVERIFY2(opener, qPrintable(action));
    openAndFit([opener] { opener->trigger(); });
    if (QTest::currentTestFailed())
        return;
    // The attachment panel is a dock inside the main window, so `kept` stays empty for it and its
    // visibility is the proof instead.
    if (action == QLatin1String("attachmentPanel"))
        QVERIFY(m_window->findChild<QDockWidget *>(QStringLiteral("attachmentDock"))->isVisible());
    else
        QVERIFY2(!kept.isEmpty(), "no window opened");

    // With `kept` empty, value(0) yields a null pointer and the cast gives null, so this block is
    // simply passed over.
    if (auto *prefs = qobject_cast<QXPreferencePanel *>(kept.value(0).data())) {
        // Every pane in turn.
        auto *toolbar = prefs->findChild<QToolBar *>();
        for (QAction *item : toolbar->actions()) {
            if (item->text().isEmpty())
                continue;
            QTest::mouseClick(toolbar->widgetForAction(item), Qt::LeftButton);
            QVERIFY(item->isChecked());
            // Gives the window time to take the size of the new pane before it is measured.
            QTest::qWait(50);
            fit({prefs});
            if (QTest::currentTestFailed())
                return;
        }
    }
    if (!then.isEmpty()) {
        QAbstractButton *button = m_window->findChild<QAbstractButton *>(then);
        // The main window's button has precedence, then the first match in the order of opening. A
        // window that has been deleted meanwhile is a null pointer and is skipped.
        for (const QPointer<QWidget> &window : std::as_const(kept)) {
            if (window && !button)
                button = window->findChild<QAbstractButton *>(then);
        }
        QVERIFY2(button, qPrintable(then));
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
        // The number of windows before the second step; only growth beyond it proves that the
        // button opened one more.
        const qsizetype first = kept.size();
        openAndFit([button] { QTest::mouseClick(button, Qt::LeftButton); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(kept.size() > first, "no second window opened");
    }
    // Closes what is still there, so that no window of this row is left open when cleanup() stops
    // the program.
    for (const QPointer<QWidget> &window : std::as_const(kept)) {
        if (window)
            window->close();
    }
}

// The names must match those used with screenNamed(). The screens touch but do not overlap:
// "large" begins at x 1024 where "small" ends, and "panel" at y 700 below it. A window running
// over an edge therefore leaves its area even when it lands on a neighbour.
int main(int argc, char *argv[])
{
    // A small screen and a large one beside each other, and below the small one what is left of
    // it under a window manager: a panel and a title bar of some 30 points each taken off.
    return execOnScreens<TestWindowFit>(argc, argv, R"({"screens": [
            {"name": "large", "x": 1024, "y": 0, "width": 1600, "height": 1000},
            {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 700},
            {"name": "panel", "x": 0, "y": 700, "width": 1024, "height": 640}]})");
}

#include "tst_windowfit.moc"
