#include "host/gtk/file_drag.h"

#include "host/gtk/file_clipboard.h"

namespace {

GdkAtom uriListAtom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool fromOtherProgram(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

bool moveKeys(GdkModifierType mods) { return (mods & GDK_SHIFT_MASK) && !(mods & GDK_CONTROL_MASK); }

// The pointer's position in `widget` and the keys held, read from the pointer itself.
GdkModifierType pointerState(GtkWidget* widget, GdkDragContext* context, double& x, double& y) {
    GdkModifierType mods = GdkModifierType(0);
    if (GdkWindow* window = gtk_widget_get_window(widget)) {
        gdk_window_get_device_position_double(window, gdk_drag_context_get_device(context), &x, &y, &mods);
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        if (!gtk_widget_get_has_window(widget)) x -= a.x, y -= a.y;
    }
    return mods;
}

}  // namespace

// Every handler runs before WebKit's own (the signals run their class handler last) and lets it
// run, except the file list of a drag out, which replaces what WebKit would give.
void FileDrag::attach(WebKitWebView* view) {
    view_ = view;
    g_signal_connect(view, "drag-data-received", G_CALLBACK(&FileDrag::onDataReceived), this);
    g_signal_connect(view, "drag-motion", G_CALLBACK(&FileDrag::onDragMotion), this);
    g_signal_connect(view, "drag-drop", G_CALLBACK(&FileDrag::onDragDrop), this);
    g_signal_connect(view, "drag-data-get", G_CALLBACK(&FileDrag::onDataGet), this);
    g_signal_connect(view, "drag-end", G_CALLBACK(&FileDrag::onDragEnd), this);
}

// WebKit asks for the drag's data as the drag enters the view; the file list is kept from there.
void FileDrag::onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                              gpointer self) {
    auto* d = static_cast<FileDrag*>(self);
    if (!fromOtherProgram(context) || gtk_selection_data_get_target(data) != uriListAtom()) return;
    d->follow(context);
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    d->incomingPaths_ = bytes && length > 0 ? pathsOfUriList(std::string(reinterpret_cast<const char*>(bytes), length))
                                            : std::vector<std::string>{};
    d->listArrived_ = true;
    if (d->dropWaiting_) d->deliver();
}

// The keys are read as the pointer moves too: the drop reaches this program only after the other
// one has seen the button go up, and by then a Shift let go at the same moment reads as up.
gboolean FileDrag::onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
    auto* d = static_cast<FileDrag*>(self);
    if (!fromOtherProgram(context)) return FALSE;
    d->follow(context);
    double px = x, py = y;
    d->movingAtMotion_ = moveKeys(pointerState(widget, context, px, py));
    return FALSE;
}

gboolean FileDrag::onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer self) {
    auto* d = static_cast<FileDrag*>(self);
    if (!fromOtherProgram(context)) return FALSE;
    d->follow(context);
    // The point and the keys come from the pointer itself: the point the drop names is worked out
    // from where GTK last heard the window was, which may lag behind a window just moved.
    double px = x, py = y;
    const GdkModifierType mods = pointerState(widget, context, px, py);
    double zoom = d->view_ ? webkit_web_view_get_zoom_level(d->view_) : 1.0;
    if (zoom <= 0) zoom = 1.0;
    d->drop_.move = !(mods & GDK_CONTROL_MASK) && (moveKeys(mods) || d->movingAtMotion_);
    d->drop_.x = px / zoom;
    d->drop_.y = py / zoom;
    d->dropWaiting_ = true;
    if (d->listArrived_) d->deliver();
    return FALSE;
}

void FileDrag::follow(GdkDragContext* context) {
    if (context == incoming_) return;
    if (incoming_) g_object_weak_unref(G_OBJECT(incoming_), &FileDrag::onContextGone, this);
    incoming_ = context;
    if (incoming_) g_object_weak_ref(G_OBJECT(incoming_), &FileDrag::onContextGone, this);
    incomingPaths_.clear();
    listArrived_ = false;
    dropWaiting_ = false;
    movingAtMotion_ = false;
    drop_ = {};
}

void FileDrag::onContextGone(gpointer self, GObject* context) {
    auto* d = static_cast<FileDrag*>(self);
    if (G_OBJECT(d->incoming_) != context) return;
    d->incoming_ = nullptr;  // already finalised: no weak reference to drop
    d->follow(nullptr);
}

void FileDrag::deliver() {
    FileDrop drop = std::move(drop_);
    drop.nativePaths = std::move(incomingPaths_);
    follow(nullptr);
    if (handler_ && !drop.nativePaths.empty()) handler_(std::move(drop));
}

void FileDrag::onDataGet(GtkWidget* widget, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer self) {
    auto* d = static_cast<FileDrag*>(self);
    if (d->offered_.empty() || gtk_selection_data_get_target(data) != uriListAtom()) return;
    std::string list = uriListOf(d->offered_);
    gtk_selection_data_set(data, uriListAtom(), 8, reinterpret_cast<const guchar*>(list.data()),
                           static_cast<gint>(list.size()));
    g_signal_stop_emission_by_name(widget, "drag-data-get");
}

void FileDrag::onDragEnd(GtkWidget*, GdkDragContext*, gpointer self) { static_cast<FileDrag*>(self)->offered_.clear(); }
