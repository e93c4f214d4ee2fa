#pragma once
// Drag and drop of files between the web view and other programs. WebKit keeps handling every
// drag itself (the page sees dragover and drop and draws its highlight); this adds what a page
// cannot do: it reads the paths of files another program drops, and it hands other programs the
// file list of a drag the page starts.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "host/web_host.h"

class FileDrag {
public:
    FileDrag() = default;
    FileDrag(const FileDrag&) = delete;
    FileDrag& operator=(const FileDrag&) = delete;
    ~FileDrag() { follow(nullptr); }
    void attach(WebKitWebView* view);
    void onDrop(std::function<void(FileDrop)> handler) { handler_ = std::move(handler); }
    void offer(std::vector<std::string> nativePaths) { offered_ = std::move(nativePaths); }

private:
    static void onDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
    static gboolean onDragMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
    static gboolean onDragDrop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
    static void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData*, guint, guint, gpointer);
    static void onDragEnd(GtkWidget*, GdkDragContext*, gpointer);
    void deliver();
    // Makes `context` the drag followed (nothing for null), each start of a drag with a clean
    // state; the state goes with the context when GTK lets go of it.
    void follow(GdkDragContext* context);
    static void onContextGone(gpointer self, GObject* context);

    WebKitWebView* view_ = nullptr;
    std::function<void(FileDrop)> handler_;
    std::vector<std::string> offered_;
    // The drag from another program under way: its context, the paths it carries once its file
    // list has arrived, and the drop waiting for them when the drop came first.
    GdkDragContext* incoming_ = nullptr;
    std::vector<std::string> incomingPaths_;
    bool listArrived_ = false;
    bool dropWaiting_ = false;
    bool movingAtMotion_ = false;  // Shift (without Ctrl) was held when the pointer last moved
    FileDrop drop_;
};
