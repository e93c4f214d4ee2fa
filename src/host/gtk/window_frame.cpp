#include "host/gtk/window_frame.h"

#include <algorithm>

#include "host/gtk/start_size.h"

namespace {

// The primary monitor; the first one when the display names none as primary.
GdkMonitor* primaryMonitor(GdkDisplay* display) {
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
    return m;
}

GdkWindowEdge gdkEdge(ResizeEdge e) {
    switch (e) {
        case ResizeEdge::Left: return GDK_WINDOW_EDGE_WEST;
        case ResizeEdge::Right: return GDK_WINDOW_EDGE_EAST;
        case ResizeEdge::Top: return GDK_WINDOW_EDGE_NORTH;
        case ResizeEdge::Bottom: return GDK_WINDOW_EDGE_SOUTH;
        case ResizeEdge::TopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
        case ResizeEdge::TopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
        case ResizeEdge::BottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
        case ResizeEdge::BottomRight: return GDK_WINDOW_EDGE_SOUTH_EAST;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

GdkDevice* pointerOf(GtkWindow* window) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

void WindowFrame::setUp(GtkWindow* window, GtkWidget* content, int width, int height, int minWidth,
                        int minHeight) {
    window_ = window;
    content_ = content;
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, TRUE);
    // On a small or strongly scaled screen the asked sizes may not fit: the window then starts
    // as large as the work area (in GTK's scaled pixels) and may be made that small, so that the
    // whole page and its caption buttons stay on screen.
    GdkRectangle area{0, 0, width, height};
    GdkMonitor* m = primaryMonitor(gtk_widget_get_display(GTK_WIDGET(window)));
    if (m) gdk_monitor_get_workarea(m, &area);
    const StartSize size = fitStartSize({width, height, minWidth, minHeight}, area.width, area.height);
    GdkGeometry geometry{};
    geometry.min_width = size.minWidth;
    geometry.min_height = size.minHeight;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_default_size(window, size.width, size.height);
    if (m) {
        gtk_window_move(window, area.x + std::max(0, (area.width - size.width) / 2),
                        area.y + std::max(0, (area.height - size.height) / 2));
    }
    gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(content, "button-press-event", G_CALLBACK(&WindowFrame::onPress), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(&WindowFrame::onConfigure), this);
}

// Runs before the web view's own handler and lets the press through to the page.
gboolean WindowFrame::onPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* f = static_cast<WindowFrame*>(self);
    if (event->type == GDK_BUTTON_PRESS) {
        f->lastPress_.known = true;
        f->lastPress_.button = static_cast<int>(event->button);
        f->lastPress_.rootX = static_cast<int>(event->x_root);
        f->lastPress_.rootY = static_cast<int>(event->y_root);
        f->lastPress_.time = event->time;
    }
    return FALSE;
}

bool WindowFrame::heldPress(Press& out) const {
    if (!window_ || !lastPress_.known || lastPress_.button < 1 || lastPress_.button > 5) return false;
    GdkDevice* pointer = pointerOf(window_);
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!pointer || !gdkWindow) return false;
    GdkModifierType mask{};
    gdk_device_get_state(pointer, gdkWindow, nullptr, &mask);
    if (!(mask & (GDK_BUTTON1_MASK << (lastPress_.button - 1)))) return false;
    out = lastPress_;
    // Start from where the pointer is now, so the window does not jump by what it moved since.
    gdk_device_get_position(pointer, nullptr, &out.rootX, &out.rootY);
    return true;
}

void WindowFrame::placeAt(const GdkRectangle& r) {
    target_ = r;
    retriesLeft_ = 5;
    gtk_window_move(window_, r.x, r.y);
    gtk_window_resize(window_, r.width, r.height);
}

gboolean WindowFrame::onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* f = static_cast<WindowFrame*>(self);
    if (f->retriesLeft_ <= 0) return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(f->window_, &x, &y);
    const GdkRectangle& t = f->target_;
    if (x == t.x && y == t.y && event->width == t.width && event->height == t.height) {
        f->retriesLeft_ = 0;
    } else {
        --f->retriesLeft_;
        gtk_window_move(f->window_, t.x, t.y);
        gtk_window_resize(f->window_, t.width, t.height);
    }
    return FALSE;
}

void WindowFrame::toggleWorkArea() {
    if (!window_) return;
    if (filled_) {
        placeAt(saved_);
        filled_ = false;
        return;
    }
    GdkMonitor* m = primaryMonitor(gtk_widget_get_display(GTK_WIDGET(window_)));
    if (!m) return;
    gtk_window_get_position(window_, &saved_.x, &saved_.y);
    gtk_window_get_size(window_, &saved_.width, &saved_.height);
    GdkRectangle area;
    gdk_monitor_get_workarea(m, &area);
    placeAt(area);
    filled_ = true;
}

void WindowFrame::beginMove() {
    Press p;
    if (heldPress(p)) gtk_window_begin_move_drag(window_, p.button, p.rootX, p.rootY, p.time);
}

void WindowFrame::beginResize(const std::string& edge) {
    auto e = resizeEdgeNamed(edge);
    Press p;
    if (e && heldPress(p)) gtk_window_begin_resize_drag(window_, gdkEdge(*e), p.button, p.rootX, p.rootY, p.time);
}

void WindowFrame::minimize() {
    if (window_) gtk_window_iconify(window_);
}

bool WindowFrame::setIcon(const std::string& nativePath) {
    if (!window_ || nativePath.empty()) return false;
    GError* error = nullptr;
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(nativePath.c_str(), &error);
    if (!icon) {
        g_clear_error(&error);
        return false;  // the window keeps the icon it had
    }
    gtk_window_set_icon(window_, icon);
    g_object_unref(icon);
    return true;
}
