/*
 * Binds the animation to Qt and, where present, to X11. The image helpers pass pixels between
 * Image and QImage, and the small sources report the cursor, the screen size and art by name.
 * KeepOnTop applies a ZOrder in one of two ways. For OnTop it raises the window and selects the
 * root window's structure events, and its native event filter raises the window again when another
 * program's window comes above it; hiding the window ends the watch. For Ordinary it restacks the
 * window just above the highest desktop-typed window through the window manager's stacking list.
 */
#include "animation/qt/QtAnimation.h"

#include "platform/x11/XcbAtom.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace quorp::animation::qt {

QImage wrapImage(const Image& image) {
    if (image.isNull()) return {};
    // The row stride is width × 4 bytes, and the const pointer makes a read-only QImage over the
    // Image's own buffer.
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  static_cast<qsizetype>(image.width) * 4, QImage::Format_RGB32);
}

Image toImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    Image result(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        // Each row is read through constScanLine, so any row stride of the source image is
        // respected.
        const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::uint32_t* target = result.pixels.data() + static_cast<std::size_t>(y) * result.width;
        for (int x = 0; x < rgb.width(); ++x)
            target[x] = line[x] | 0xFF000000u;
    }
    return result;
}

Image QImagePictureSource::picture(const std::string& name) {
    // With no lookup function every name yields a null image; the name is passed on as Latin-1.
    return lookup_ ? toImage(lookup_(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))))
                   : Image{};
}

bool QtCursorSource::GetCursorPos(ScreenPoint& pos) {
    // Without a primary screen this reports failure and leaves `pos` untouched.
    if (QGuiApplication::primaryScreen() == nullptr) return false;
    const QPoint point = QCursor::pos();
    pos = ScreenPoint{point.x(), point.y()};
    return true;
}

ScreenMetrics QtScreenMetrics::screenMetrics() {
    ScreenMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen both sizes stay 0.
    if (screen == nullptr) return metrics;
    // In device-independent pixels, like the window's geometry: the screen's dots per inch and the
    // toolkit's scale factor change both alike.
    const QRect geometry = screen->geometry();
    metrics.widthPx = geometry.width();
    metrics.heightPx = geometry.height();
    return metrics;
}

void LabelCharacterView::showFrame(const Image& frame) {
    QPixmap pixmap = QPixmap::fromImage(wrapImage(frame));
    // A frame drawn at `ratio` times its size gets that ratio, so Qt shows it at its logical size.
    pixmap.setDevicePixelRatio(ratio_);
    picture_.setPixmap(pixmap);
}

void LabelCharacterView::showCaption(const std::string& text) {
    caption_.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void applyLayout(QLabel& picture, QLabel& caption, const Placement& placement) {
    if (!placement.visible) return;
    // The caption label only gets its geometry here; its visibility is left as it is.
    picture.setGeometry(0, 0, placement.pictureWidthPx, placement.pictureHeightPx);
    picture.show();
    caption.setGeometry(placement.caption.left, placement.caption.top, placement.caption.width,
                        placement.caption.height);
}

namespace {

xcb_connection_t* x11Connection() {
    // This is null when no application exists or the platform is not X11, and every X path below
    // falls back or does nothing.
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The structure events that SubstructureNotify on a parent reports for its children: each begins with the
// parent (`event`) and the child (`window`), as xcb_map_notify_event_t does.
bool isChildStructureEvent(std::uint8_t type) {
    switch (type) {
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        return true;
    default:
        return false;
    }
}

// A window property of 32-bit items (atoms, windows), empty when it is missing.
std::vector<std::uint32_t> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    std::vector<std::uint32_t> items;
    if (name == XCB_ATOM_NONE) return items;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the number of items.
        items.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The child of the root window that holds `window` (a window manager's frame, or the window itself).
xcb_window_t topLevelOf(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    // The walk stops after 16 levels or a failed query, and returns none in both cases.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (tree == nullptr) return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

KeepOnTop::~KeepOnTop() {
    // Stopping the watch restores our old event mask on the root window; the filter is removed
    // only while the application still exists.
    watch(false);
    if (filterInstalled_ && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void KeepOnTop::apply(ZOrder order) {
    // Unchanged leaves keeping_, the watch and the stacking untouched.
    if (order == ZOrder::Unchanged) return;
    // A window that is not visible is never kept on top, even for OnTop, since hiding it is what
    // ends the watch.
    keeping_ = order == ZOrder::OnTop && window_.isVisible();
    watch(keeping_);
    if (keeping_)
        window_.raise();
    else
        lowerAboveTheDesktop();
}

void KeepOnTop::lowerAboveTheDesktop() {
    xcb_connection_t* connection = x11Connection();
    // Without X11, or for a window not shown, the toolkit's plain lower() is used.
    if (connection == nullptr || !window_.isVisible()) {
        window_.lower();
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t type = platform::InternAtom(connection, "_NET_WM_WINDOW_TYPE", true);
    const xcb_atom_t desktop = platform::InternAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP", true);
    // The window manager's clients from the bottom of the stack up; the desktop's windows lie lowest.
    xcb_window_t highestDesktop = XCB_WINDOW_NONE;
    // The stacking list runs from bottom to top, so the last desktop-typed client found is the
    // highest one. A missing atom gives an empty list, and then no desktop is found.
    for (std::uint32_t client :
         property32(connection, root, platform::InternAtom(connection, "_NET_CLIENT_LIST_STACKING", true),
                    XCB_ATOM_WINDOW)) {
        const std::vector<std::uint32_t> types = property32(connection, client, type, XCB_ATOM_ATOM);
        if (std::find(types.begin(), types.end(), desktop) != types.end()) highestDesktop = client;
    }
    // The desktop client is replaced by its top-level ancestor, the child of the root window that
    // is actually stacked.
    const xcb_window_t sibling = highestDesktop == XCB_WINDOW_NONE
                                     ? xcb_window_t{XCB_WINDOW_NONE}
                                     : topLevelOf(connection, highestDesktop, root);
    const auto ours = static_cast<xcb_window_t>(window_.winId());
    // With no desktop window found, the window goes to the very bottom of the stack.
    if (sibling == XCB_WINDOW_NONE) {
        const std::uint32_t values[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, ours, XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const std::uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, ours, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }
    xcb_flush(connection);
}

bool KeepOnTop::ownWindow(std::uint32_t window) const {
    for (const QWindow* own : QGuiApplication::topLevelWindows())
        if (own->handle() != nullptr && static_cast<std::uint32_t>(own->winId()) == window) return true;
    return false;
}

void KeepOnTop::watch(bool on) {
    xcb_connection_t* connection = x11Connection();
    // Asking for the state already in place, or having no X connection, does nothing.
    if (connection == nullptr || on == watching_) return;
    if (on) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, root_), nullptr);
        // If the root's attributes cannot be read, the watch is not started and watching_ stays
        // false, so the next call tries again.
        if (attributes == nullptr) return;
        rootMask_ = attributes->your_event_mask;
        std::free(attributes);
        // This is the toolkit's own selection on the root, kept so that events it asked for itself
        // still reach it.
        rootWatchedBefore_ = (rootMask_ & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY) != 0;
        const std::uint32_t mask = rootMask_ | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &mask);
        // Installed once and for good: reports sent before the watch ended may still be on their way.
        if (!filterInstalled_) QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    } else {
        xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &rootMask_);
    }
    xcb_flush(connection);
    watching_ = on;
}

bool KeepOnTop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking off the high bit treats events sent by other clients like those from the server.
    const std::uint8_t type = event->response_type & 0x7F;
    if (!isChildStructureEvent(type)) return false;
    // All the accepted event types start with the parent and the child at the same offsets, so the
    // map-notify layout reads both fields.
    const auto* notify = reinterpret_cast<const xcb_map_notify_event_t*>(event);
    // Only events about children of the root are used; events about the root itself are ignored.
    if (notify->event != root_ || notify->window == root_) return false;

    const auto ours = static_cast<xcb_window_t>(window_.winId());
    if (type == XCB_UNMAP_NOTIFY && notify->window == ours) {
        keeping_ = false; // hidden: kept on top no longer; the next placement decides again
        watch(false);
    } else if (keeping_ && notify->window != ours) {
        // A newly mapped window goes on top of its siblings, and a configure only matters when it
        // restacks the window directly above ours.
        bool above = type == XCB_MAP_NOTIFY;
        if (type == XCB_CONFIGURE_NOTIFY)
            above = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->above_sibling == ours;
        // The program's own menus and dialogs stay usable above it.
        if (above && !ownWindow(notify->window)) {
            window_.raise();
        }
    }
    // These reports exist only because we asked for them: the toolkit would take a child's ConfigureNotify
    // on the root window for a change of the screen's monitors and query them all again.
    return !rootWatchedBefore_;
}

} // namespace quorp::animation::qt
