#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QObject;
class QWidget;

// Windows and popovers on the screens there are: popovers beside their anchor and on screen,
// windows back where they were left.
namespace WindowGeometry {

// The free area of the screen holding `point` (the primary screen's when none does).
QRect availableAt(const QPoint &point);
// Sizes `popup` to its contents and puts it by `anchor` (global coordinates) on its screen.
void placePopup(QWidget *popup, const QRect &anchor);
// Places `popup` by `anchor` and shows it, placed anew should showing change its size.
void showPopup(QWidget *popup, const QRect &anchor);
// Puts `window` where it was left under `name` (wholly within the free area of a screen there is
// now), or centres it at `fallback` size, and stores its place whenever it is hidden or closed.
void remember(QWidget *window, const QString &name, const QSize &fallback);
// The same for a window whose size its content decides: only its place is restored.
void restorePlace(QWidget *window, const QString &name);
// Gives `window` the size it will have once shown (its layouts settled, no smaller than their
// least size), so it can be placed before it is shown. Centring and restoring do this first.
void sizeToContents(QWidget *window);
// Centres `window` on the screen of its parent window (the primary screen without one), shrunk
// to the screen's free area when it is larger.
void centre(QWidget *window);
// The same, then shows the window in front.
void centreAndShow(QWidget *window);
// Gives `window`, just shown, the keyboard: in front and active, the typing going to `field`
// (when given), whichever window the user worked in before.
void takeKeyboard(QWidget *window, QWidget *field = nullptr);
// Moves `follower`'s frame with `leader`'s whenever `leader` moves while both are on screen.
void followMoves(QWidget *follower, QWidget *leader);
// Esc closes `window` (a window that is no dialog and has no key of its own for it).
void closeOnEscape(QWidget *window);
// Calls `left` whenever `window` is hidden or closed after it has been on screen (windows are
// hidden while the program starts), as long as `owner` lives. Returns the watcher.
QObject *whenLeft(QWidget *window, QObject *owner, std::function<void()> left);
// The frame the window manager puts around `window` (as seen on the last window framed while this
// one has none yet).
QSize decorationOf(const QWidget *window);
// Moves `window`'s frame by `shift`, whether the window manager has framed it yet or not.
void moveFrameBy(QWidget *window, const QPoint &shift);
// The smallest frame `window` can have.
QSize minimumFrame(const QWidget *window);
// Brings `window` wholly into its screen's free area once the window manager has framed it, the
// next time it is shown (and now, when it is on screen).
void settle(QWidget *window);
// The settings key a window's frame is stored under: the frame's top left corner and the size of
// the content ("x y width height").

QString frameKey(const QString &name);

} // namespace WindowGeometry
