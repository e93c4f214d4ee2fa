#include "host/gtk/app_chooser.h"

namespace {

void onResponse(GtkDialog* dialog, gint response, gpointer data) {
    auto* file = static_cast<GFile*>(data);
    if (response == GTK_RESPONSE_OK) {
        if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(dialog))) {
            GList files{file, nullptr, nullptr};
            GError* err = nullptr;
            if (g_app_info_launch(app, &files, nullptr, &err)) {
                gchar* type = nullptr;
                g_object_get(dialog, "content-type", &type, nullptr);
                if (type) g_app_info_set_as_last_used_for_type(app, type, nullptr);
                g_free(type);
            }
            if (err) g_error_free(err);
            g_object_unref(app);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    g_object_unref(file);
}

}  // namespace

void showAppChooser(GtkWindow* parent, const platform::NativePath& path) {
    GFile* file = g_file_new_for_path(path.text().c_str());
    GtkWidget* dialog = gtk_app_chooser_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), file);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), file);
    gtk_widget_show(dialog);
}
