#pragma once

#include "app/processend.h"

#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

// A virtual X server the program runs on, with a window manager when asked, and just enough of a
// user at its keyboard and mouse: find a window by its title, press keys, click. What it tells of
// windows it reads from the X server itself, as the user sees them.
class VirtualScreen
{
public:
    ~VirtualScreen() { stop(); }

    // Starts a server of `size`; false when there is no Xvfb.
    bool start(const QSize &size = QSize(1280, 800))
    {
        stop();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // The server picks a free display and names it on its output.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        (void)QTest::qWaitFor(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.endsWith('\n') || m_server.state() == QProcess::NotRunning;
            },
            30000);
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_display = XOpenDisplay(m_name.toLatin1().constData());
        // A window may go while the tree is walked; Xlib's own handler would end the test.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        return m_display != nullptr;
    }

    // Starts openbox on the server and waits until it manages the screen; false without it.
    bool startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || !m_display)
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        m_manager.setProcessEnvironment(environment);
        m_manager.setStandardOutputFile(QProcess::nullDevice());
        m_manager.setStandardErrorFile(QProcess::nullDevice());
        m_manager.start(openbox, {});
        if (!waitForStart(m_manager))
            return false;
        return QTest::qWaitFor(
            [this] { return rootWindowProperty("_NET_SUPPORTING_WM_CHECK", 1).size() == 1; },
            10000);
    }

    bool hasXTest() const
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    QString name() const { return m_name; }

    // A window on screen with this title, or 0.
    Window windowTitled(const QString &wanted) const
    {
        // Under a window manager its list of the windows it manages; else the whole tree.
        if (m_manager.state() == QProcess::Running) {
            for (long client : rootWindowProperty("_NET_CLIENT_LIST", 4096)) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_display, Window(client), &attributes) &&
                    attributes.map_state == IsViewable && title(Window(client)) == wanted)
                    return Window(client);
            }
            return 0;
        }
        return find(DefaultRootWindow(m_display), wanted);
    }

    // Gives the window the keyboard and sends it the key, with Ctrl when asked.
    void press(Window window, KeySym key, bool control)
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        QTest::qWait(200);
        XKeyEvent event = {};
        event.display = m_display;
        event.window = window;
        event.root = DefaultRootWindow(m_display);
        event.time = CurrentTime;
        event.x = event.y = event.x_root = event.y_root = 1;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(m_display, key);
        event.state = control ? ControlMask : 0;
        for (int type : {KeyPress, KeyRelease}) {
            event.type = type;
            XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent *>(&event));
        }
        XSync(m_display, False);
    }

    // Gives the window the keyboard, without raising it, and waits until it has it: keys typed
    // after it go to the window. False when it has not got it within `timeout` or has gone.
    bool focus(Window window, int timeout = 15000)
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        (void)QTest::qWaitFor([&] { return hasKeyboard(window) || !isShown(window); }, timeout);
        return hasKeyboard(window);
    }

    // Whether the window is on screen.
    bool isShown(Window window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    // Whether the window has the keyboard: the server's input focus is on it and, under a window
    // manager, the manager names it the active window too.
    bool hasKeyboard(Window window) const
    {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focused, &revert);
        if (focused != window)
            return false;
        return m_manager.state() != QProcess::Running || activeWindow() == window;
    }

    // Whether a menu is open on screen: a window of the program that no manager frames
    // (menus are not typed alike; a tooltip is no menu).
    bool menuOpen() const
    {
        const Atom tooltip = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
        const std::vector<long> manager = rootWindowProperty("_NET_SUPPORTING_WM_CHECK", 1);
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        bool open = false;
        for (unsigned int i = 0; i < count && !open; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable || !attributes.override_redirect ||
                (!manager.empty() && children[i] == Window(manager.front())))
                continue;
            const std::vector<long> types = property(children[i], "_NET_WM_WINDOW_TYPE", 16);
            open = std::find(types.begin(), types.end(), long(tooltip)) == types.end();
        }
        if (children)
            XFree(children);
        return open;
    }

    // The windows on screen that the window manager keeps with `owner` (transient for it).
    std::vector<Window> transientsOf(Window owner) const
    {
        std::vector<Window> found;
        collectTransients(DefaultRootWindow(m_display), owner, found);
        return found;
    }

    // Types the key on the keyboard (to whichever window has it), with Ctrl, Shift or Alt held.
    void type(KeySym key, bool control = false, bool shift = false, bool alt = false)
    {
        const auto hold = [this](KeySym modifier, bool down) {
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, modifier), down, CurrentTime);
        };
        if (control)
            hold(XK_Control_L, true);
        if (shift)
            hold(XK_Shift_L, true);
        if (alt)
            hold(XK_Alt_L, true);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (alt)
            hold(XK_Alt_L, false);
        if (shift)
            hold(XK_Shift_L, false);
        if (control)
            hold(XK_Control_L, false);
        XSync(m_display, False);
        QTest::qWait(30);
    }

    // Types plain letters, digits and blanks.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            const bool upper = c.isUpper();
            const QByteArray name = QString(c.toLower()).toLatin1();
            KeySym key = c == u' ' ? XK_space : XStringToKeysym(name.constData());
            type(key, false, upper);
        }
    }

    // A click of the left button at this point of the screen; two in quick succession for a
    // double-click. Returns once the click has reached the window there: a window manager that
    // takes clicks for itself first (to give the keyboard on a click) holds the pointer until it
    // lets the click pass, while keys typed meanwhile would overtake it.
    void click(const QPoint &point, int count = 1)
    {
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        }
        XSync(m_display, False);
        // The button is up for the server only once the release held back has been handled.
        (void)QTest::qWaitFor(
            [this] {
                Window root = 0, child = 0;
                int rootX = 0, rootY = 0, x = 0, y = 0;
                unsigned int mask = 0;
                XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX,
                              &rootY, &x, &y, &mask);
                return !(mask & Button1Mask);
            },
            5000);
    }

    // Moves the pointer to this point of the screen, the buttons as they are.
    void movePointer(const QPoint &point)
    {
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        XSync(m_display, False);
    }

    // Presses or releases the left button where the pointer is.
    void button(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down, CurrentTime);
        XSync(m_display, False);
    }

    // Press, travel by `travel` and release in one batch, as a fast flick on a touchpad sends
    // them: the program sees all three only once they have happened.
    void burst(const QPoint &start, const QPoint &travel)
    {
        XTestFakeMotionEvent(m_display, -1, start.x(), start.y(), CurrentTime);
        XSync(m_display, False);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeRelativeMotionEvent(m_display, travel.x(), travel.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    // The window's frame as on screen: the window manager's frame around it, or the window
    // itself where none is.
    // Whether the window manager offers `action` ("_NET_WM_ACTION_MAXIMIZE_HORZ") on the window.
    bool allows(Window window, const char *action) const
    {
        const Atom wanted = XInternAtom(m_display, action, False);
        const std::vector<long> actions = property(window, "_NET_WM_ALLOWED_ACTIONS", 64);
        return std::find(actions.begin(), actions.end(), long(wanted)) != actions.end();
    }

    // The functions a window asks the window manager for in its Motif hints (0 when it asks
    // for none).
    long motifFunctions(Window window) const
    {
        const std::vector<long> hints = property(window, "_MOTIF_WM_HINTS", 5);
        return hints.size() >= 2 && (hints.at(0) & 1) ? hints.at(1) : 0;
    }

    QRect frame(Window window) const
    {
        const Window top = topLevel(window);
        if (!top)
            return QRect();
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(m_display, top, &root, &x, &y, &width, &height, &border, &depth))
            return QRect();
        return QRect(x, y, int(width + 2 * border), int(height + 2 * border));
    }

    // The window's own area, the content within the frame.
    QRect content(Window window) const
    {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(m_display, window, &attributes) ||
            !XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                                   &child))
            return QRect();
        return QRect(x, y, attributes.width, attributes.height);
    }

    // What the window manager says its frame adds on each side: left, right, top, bottom.
    std::vector<long> frameExtents(Window window) const
    {
        return property(window, "_NET_FRAME_EXTENTS", 4);
    }

    // The screen's free area as the window manager hands it out.
    QRect workArea() const
    {
        const std::vector<long> area = rootWindowProperty("_NET_WORKAREA", 4);
        if (area.size() < 4) {
            const Screen *screen = DefaultScreenOfDisplay(m_display);
            return QRect(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
        }
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }

    // Whether `upper` is stacked above `lower` on screen.
    bool isAbove(Window upper, Window lower) const
    {
        const Window a = topLevel(upper);
        const Window b = topLevel(lower);
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!a || !b ||
            !XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        // Bottom first.
        int indexA = -1, indexB = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == a)
                indexA = int(i);
            if (children[i] == b)
                indexB = int(i);
        }
        if (children)
            XFree(children);
        return indexA > indexB && indexB >= 0;
    }

    // The window that has the keyboard, by the window manager's word.
    Window activeWindow() const
    {
        const std::vector<long> active = rootWindowProperty("_NET_ACTIVE_WINDOW", 1);
        return active.empty() ? 0 : Window(active.front());
    }

    // The server ends at once, as a crashed one does: its clients lose their connection
    // without a word. Waits until it has ended.
    void crash()
    {
        if (m_display) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            (void)waitForEnd(m_server, 10000);
        }
        (void)stopProcess(m_manager, 5000);
    }

    // The server ends as asked to (SIGTERM), closing its clients' connections.
    void end() { stop(); }

private:
    void stop()
    {
        if (m_display) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        for (QProcess *process : {&m_manager, &m_server})
            (void)stopProcess(*process, 5000);
    }

    std::vector<long> property(Window window, const char *name, unsigned long count) const
    {
        std::vector<long> values;
        const Atom atom = XInternAtom(m_display, name, False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *bytes = nullptr;
        if (XGetWindowProperty(m_display, window, atom, 0, long(count), False, AnyPropertyType,
                               &type, &format, &items, &after, &bytes) == Success &&
            bytes) {
            if (format == 32)
                values.assign(reinterpret_cast<long *>(bytes),
                              reinterpret_cast<long *>(bytes) + items);
            XFree(bytes);
        }
        return values;
    }

    std::vector<long> rootWindowProperty(const char *name, unsigned long count) const
    {
        return property(DefaultRootWindow(m_display), name, count);
    }

    void collectTransients(Window under, Window owner, std::vector<Window> &found) const
    {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, under, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            Window target = 0;
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable &&
                XGetTransientForHint(m_display, children[i], &target) && target == owner)
                found.push_back(children[i]);
            else
                collectTransients(children[i], owner, found);
        }
        if (children)
            XFree(children);
    }

    // The window's ancestor that is a child of the root: the window manager's frame.
    Window topLevel(Window window) const
    {
        Window current = window;
        while (current) {
            Window root = 0, parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, current, &root, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root)
                return current;
            current = parent;
        }
        return 0;
    }

public:
    QString title(Window window) const
    {
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *bytes = nullptr;
        QString text;
        if (XGetWindowProperty(m_display, window, name, 0, 1024, False, utf8, &type, &format,
                               &count, &after, &bytes) == Success &&
            bytes) {
            text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), int(count));
            XFree(bytes);
        }
        return text;
    }

private:
    Window find(Window under, const QString &wanted) const
    {
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, under, &root, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable && title(children[i]) == wanted)
                found = children[i];
            else
                found = find(children[i], wanted);
        }
        if (children)
            XFree(children);
        return found;
    }

    QProcess m_server;
    QProcess m_manager;
    QString m_name;
    Display *m_display = nullptr;
};
