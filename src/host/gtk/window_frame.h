#pragma once
// The undecorated window's behaviour: placement, minimum size, the work-area toggle, moves and
// resizes started by the page, minimising and the icon.
#include <string>

#include <gtk/gtk.h>

#include "host/resize_edge.h"

class WindowFrame {
public:
    // Sets up `window` (not yet shown) without decorations, resizable, with the size centred on the
    // primary monitor and the minimum size. `content` is the widget that receives the pointer.
    void setUp(GtkWindow* window, GtkWidget* content, int width, int height, int minWidth, int minHeight);

    // Fills the primary monitor's work area, or goes back to the rectangle saved by the previous
    // fill. A plain rectangle toggle: the window manager's maximised state is never used.
    void toggleWorkArea();
    void beginMove();
    void beginResize(const std::string& edge);
    void minimize();
    bool setIcon(const std::string& nativePath);

private:
    struct Press {
        bool known = false;
        int button = 0;
        int rootX = 0, rootY = 0;
        guint32 time = 0;
    };
    static gboolean onPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    // Asks for the rectangle and keeps asking, a few times, until the window has it.
    void placeAt(const GdkRectangle& r);
    // The press that is still held, if any: a move or resize may only start while it is.
    bool heldPress(Press& out) const;

    GtkWindow* window_ = nullptr;
    GtkWidget* content_ = nullptr;
    Press lastPress_;
    bool filled_ = false;         // true while the window fills the work area by the toggle
    GdkRectangle saved_{};        // the rectangle from just before the last fill
    // The rectangle last asked for by the toggle, while it is not reached yet. A move and a
    // resize sent together can be answered by a configure that carries only one of them, and
    // GTK then takes that size as final; asking again settles it.
    GdkRectangle target_{};
    int retriesLeft_ = 0;
};
