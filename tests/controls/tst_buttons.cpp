/*
 * Checks that link buttons open only web addresses, that a key window button vanishes while a
 * dialog blocks its window, and that titles are drawn in their colours. Link clicks travel through
 * QDesktopServices to the UrlRecorder, which is registered before the first test and removed after
 * the last, so no real browser starts. The drawing checks grab a button and search its pixels,
 * since the exact place of a glyph depends on the font.
 */
#include "controls/qxboldbluebutton.h"
#include "controls/qxgraynormalbutton.h"
#include "controls/qxgreennormalbutton.h"
#include "controls/qxkeywindowbutton.h"
#include "controls/qxlinkbutton.h"
#include "controls/qxrednormalbutton.h"

#include <QDesktopServices>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Stands in for the browser: records the addresses the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it must remain a slot
    // called "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

int distinctColours(const QImage &image)
{
    // A result of 1 means a plain area with nothing drawn on it; text and its smoothed edges push
    // the count above 2.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Whether any pixel of the image is within `tolerance` of `color`.
bool shows(const QImage &image, const QColor &color, int tolerance)
{
    // Each channel is compared by itself, and a single matching pixel is enough.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance &&
                qAbs(c.green() - color.green()) <= tolerance &&
                qAbs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace

class TestButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void linkOpensItsToolTip();
    void keyWindowButtonHidesWhileBlocked();
    void titleColours_data();
    void titleColours();
    void linkColourFollowsEnabled();

private:
    UrlRecorder m_browser;
};

void TestButtons::initTestCase()
{
    // file and mailto are captured too, so that a link wrongly opening one of them would be
    // recorded and counted instead of starting a program.
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "open");
}

void TestButtons::cleanupTestCase()
{
    // The handlers point at a member of this object and must be gone before it is destroyed.
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestButtons::linkOpensItsToolTip()
{
    QXLinkButton link(QStringLiteral("Hilfe"));
    link.setToolTip(QStringLiteral("https://example.org/hilfe?seite=2#a"));
    link.click();
    QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/hilfe?seite=2#a"))});

    // The address is read at the click.
    link.setToolTip(QStringLiteral("http://example.com/"));
    link.click();
    QCOMPARE(m_browser.opened.size(), 2);
    QCOMPARE(m_browser.opened.last(), QUrl(QStringLiteral("http://example.com/")));

    // Nothing but web addresses.
    for (const char *tip : {"file:///etc/passwd", "mailto:a@example.org", "", "example.org",
                            "https://"}) {
        link.setToolTip(QString::fromLatin1(tip));
        // Has to be set up before the click, once per round: each call swallows one warning and
        // fails the test if that warning never comes. The five tips cover wrong schemes, an empty
        // text, a missing scheme and a missing host.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("link without a web address"));
        link.click();
    }
    QCOMPARE(m_browser.opened.size(), 2);
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
}

void TestButtons::keyWindowButtonHidesWhileBlocked()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Made in a container that only later goes into the window.
    auto *holder = new QWidget;
    // The holder has no window of its own yet, so the button cannot settle at construction which
    // window it has to watch.
    auto *button = new QXKeyWindowButton(QStringLiteral("Hinzufügen"), holder);
    button->resize(120, 30);
    holder->setMinimumSize(120, 30);
    layout->addWidget(holder);
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(distinctColours(button->grab().toImage()) > 2);

    // Declared after the window, so it is destroyed first and the window does not delete it a
    // second time.
    auto dialog = std::make_unique<QDialog>(&window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    // The blocked state may only arrive once events are processed, so it is polled.
    QTRY_VERIFY(button->isBlockedByDialog());
    QVERIFY(!button->isEnabled());
    QCOMPARE(distinctColours(button->grab().toImage()), 1); // only the window behind it

    dialog->close();
    QTRY_VERIFY(!button->isBlockedByDialog());
    QVERIFY(button->isEnabled());
    QVERIFY(distinctColours(button->grab().toImage()) > 2);
}

void TestButtons::titleColours_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("color");

    QTest::newRow("bold blue") << "blue" << QColor::fromRgbF(0.173f, 0.498f, 0.957f);
    QTest::newRow("green") << "green" << QColor::fromRgbF(0.282f, 0.676f, 0.041f);
    QTest::newRow("grey") << "grey" << QColor::fromRgbF(0.325f, 0.325f, 0.325f);
    QTest::newRow("red") << "red" << QColor::fromRgbF(0.973f, 0.137f, 0.173f);
}

void TestButtons::titleColours()
{
    QFETCH(QString, kind);
    QFETCH(QColor, color);
    std::unique_ptr<QPushButton> button;
    if (kind == QLatin1String("blue"))
        button = std::make_unique<QXBoldBlueButton>();
    else if (kind == QLatin1String("green"))
        button = std::make_unique<QXGreenNormalButton>();
    else if (kind == QLatin1String("grey"))
        button = std::make_unique<QXGrayNormalButton>();
    else
        button = std::make_unique<QXRedNormalButton>();
    // A title set after creation takes the colour as well.
    button->setText(QStringLiteral("IIIII MMMMM"));
    button->resize(160, 34);
    QVERIFY2(shows(button->grab().toImage(), color, 24), qPrintable(kind));
    if (kind == QLatin1String("blue")) {
        QVERIFY(button->font().bold());
        QCOMPARE(button->font().pointSize(), 13);
    }
}

void TestButtons::linkColourFollowsEnabled()
{
    const QColor link = QColor::fromRgbF(0.082f, 0.424f, 1.0f);
    QXLinkButton button(QStringLiteral("IIIII MMMMM Hilfe"));
    button.resize(button.sizeHint());
    QVERIFY(shows(button.grab().toImage(), link, 24));

    // Disabled, it looks it: the palette's disabled text, no link colour.
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    // The wider tolerance makes this check stricter, as even pixels only roughly like the link
    // colour count against it. With link at (21, 108, 255), red up to 81 together with blue from
    // 195 would still match.
    QVERIFY(!shows(disabled, link, 60));
    QVERIFY(shows(disabled, button.palette().color(QPalette::Disabled, QPalette::ButtonText), 24));
}

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
