#include "controls/qxlinkbutton.h"

#include "controls/linkaddress.h"
#include "platform/workspace.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

const QColor linkColor = QColor::fromRgbF(0.082f, 0.424f, 1.0f);

} // namespace

QXLinkButton::QXLinkButton(QWidget *parent)
    : QXLinkButton(QString(), parent)
{}

QXLinkButton::QXLinkButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    connect(this, &QAbstractButton::clicked, this, &QXLinkButton::openURLInBrowser);
}

QSize QXLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return metrics.size(Qt::TextShowMnemonic, text()) + QSize(4, 4);
}

void QXLinkButton::openURLInBrowser()
{
    const QUrl url = LinkAddress::fromToolTip(toolTip());
    // Through the desktop services the rest of the program uses (and tests replace).
    if (url.isValid())
        Workspace::current().openUrl(url);
}

void QXLinkButton::paintEvent(QPaintEvent *)
{
    // Title only, whatever the title: no bezel, link colour, underlined (by the font). A disabled
    // link is drawn as any disabled title, so it does not invite a click.
    QPainter painter(this);
    painter.setPen(isEnabled() ? linkColor
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
