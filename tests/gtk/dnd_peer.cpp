// Another program for the drag-and-drop tests: a small GTK window at a given place that is either
// the source of a drag of files or a target that records the file list dropped on it.
//   dnd_peer source X Y PATH...   offers text/uri-list of PATHs; prints "ready", then "ended"
//   dnd_peer target X Y OUT       accepts text/uri-list; writes what it received to OUT, prints "received"
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;
std::string outPath;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
    std::vector<gchar*> list;
    for (auto& u : uris) list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

void onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                    gpointer) {
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    std::string tmp = outPath + ".part";
    {
        std::ofstream out(tmp, std::ios::binary);
        if (bytes && length > 0) out.write(reinterpret_cast<const char*>(bytes), length);
    }
    std::rename(tmp.c_str(), outPath.c_str());
    gtk_drag_finish(context, length > 0, FALSE, time);
    say("received");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: dnd_peer source X Y PATH... | target X Y OUT\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    std::string mode = argv[1];
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), mode == "source" ? "dnd source" : "dnd target");
    gtk_window_set_default_size(GTK_WINDOW(window), 150, 80);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(area), gtk_label_new(mode.c_str()));
    gtk_container_add(GTK_CONTAINER(window), area);
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    if (mode == "source") {
        for (int i = 4; i < argc; ++i) {
            gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
            if (uri) uris.emplace_back(uri);
            g_free(uri);
        }
        gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        g_signal_connect(area, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
        g_signal_connect(area, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) { say("ended"); }),
                         nullptr);
    } else if (mode == "target") {
        outPath = argv[4];
        gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, targets, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        g_signal_connect(area, "drag-data-received", G_CALLBACK(onDataReceived), nullptr);
    } else {
        return 2;
    }
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         say("ready");
                         return FALSE;
                     }),
                     nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
