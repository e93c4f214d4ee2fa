#include "host/gtk/file_clipboard.h"

#include <gtk/gtk.h>

namespace {

constexpr const char* kGnomeCopied = "x-special/gnome-copied-files";
constexpr const char* kUriList = "text/uri-list";

enum Target : guint { GnomeCopied, UriList };

struct Offer {
    std::string gnomeCopied;
    std::string uriList;
};

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

std::vector<std::string> fileUris(const std::vector<std::string>& nativePaths) {
    std::vector<std::string> uris;
    for (const auto& p : nativePaths) {
        char* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);  // null for a relative path
        if (!uri) continue;
        uris.emplace_back(uri);
        g_free(uri);
    }
    return uris;
}

void give(GtkClipboard*, GtkSelectionData* data, guint target, gpointer offer) {
    auto* o = static_cast<Offer*>(offer);
    const std::string& text = target == GnomeCopied ? o->gnomeCopied : o->uriList;
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(text.data()), static_cast<gint>(text.size()));
}

void release(GtkClipboard*, gpointer offer) { delete static_cast<Offer*>(offer); }

std::string contentsAs(const char* target) {
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard(), gdk_atom_intern_static_string(target));
    if (!data) return "";
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    std::string text = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
    gtk_selection_data_free(data);
    return text;
}

}  // namespace

std::string uriListOf(const std::vector<std::string>& nativePaths) {
    std::string text;
    for (const auto& u : fileUris(nativePaths)) text += u + "\r\n";
    return text;
}

std::string gnomeCopiedFilesOf(const std::vector<std::string>& nativePaths, bool cut) {
    std::string text = cut ? "cut" : "copy";
    for (const auto& u : fileUris(nativePaths)) text += "\n" + u;
    return text;
}

std::vector<std::string> pathsOfUriList(const std::string& text) {
    std::vector<std::string> paths;
    char** uris = g_uri_list_extract_uris(text.c_str());
    for (char** u = uris; u && *u; ++u) {
        char* path = g_filename_from_uri(*u, nullptr, nullptr);  // null for "copy", "cut", non-file URIs
        if (!path) continue;
        paths.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    return paths;
}

void putClipboardFiles(const std::vector<std::string>& nativePaths, bool cut) {
    static const GtkTargetEntry targets[] = {
        {const_cast<gchar*>(kGnomeCopied), 0, GnomeCopied},
        {const_cast<gchar*>(kUriList), 0, UriList},
    };
    auto* offer = new Offer{gnomeCopiedFilesOf(nativePaths, cut), uriListOf(nativePaths)};
    // No file at all empties the clipboard: it is taken over with nothing to offer.
    guint count = offer->uriList.empty() ? 0 : G_N_ELEMENTS(targets);
    if (!gtk_clipboard_set_with_data(clipboard(), targets, count, &give, &release, offer)) delete offer;
    if (count) gtk_clipboard_set_can_store(clipboard(), targets, static_cast<gint>(count));
}

std::vector<std::string> takeClipboardFiles() {
    // The copy/cut mark line is no URI and drops out.
    std::string copied = contentsAs(kGnomeCopied);
    if (!copied.empty()) return pathsOfUriList(copied);
    return pathsOfUriList(contentsAs(kUriList));
}

void putClipboardText(const std::string& text) {
    gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
    gtk_clipboard_set_can_store(clipboard(), nullptr, 0);
}

std::string takeClipboardText() {
    gchar* text = gtk_clipboard_wait_for_text(clipboard());
    std::string out = text ? text : "";
    g_free(text);
    return out;
}
