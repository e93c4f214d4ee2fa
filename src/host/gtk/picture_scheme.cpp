#include "host/gtk/picture_scheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gunixinputstream.h>
#include <webkit2/webkit2.h>

#include "host/content_type.h"
#include "host/web_host.h"
#include "platform/paths.h"

namespace {

void refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void servePicture(WebKitURISchemeRequest* request, gpointer) {
    auto native = picturePathOf(webkit_uri_scheme_request_get_uri(request));
    if (!native) return refuse(request);
    // O_NONBLOCK: opening a FIFO must not hang the UI thread; the type check below refuses it.
    int fd = ::open(native->text().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(request);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPictureBytes) {
        ::close(fd);
        return refuse(request);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // WebKit reads the stream itself, off the UI thread, in chunks.
    GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, st.st_size);
    webkit_uri_scheme_response_set_content_type(response, contentTypeFor(native->text()).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", contentTypeFor(native->text()).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Content-Security-Policy", kPictureCsp);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

std::string pictureSchemeBase() { return std::string(kPictureScheme) + "://local/"; }

std::optional<platform::NativePath> picturePathOf(const std::string& uri) {
    std::string base = pictureSchemeBase();
    if (uri.compare(0, base.size(), base) != 0) return std::nullopt;
    std::string encoded = uri.substr(base.size());
    // A query or fragment (a cache-busting suffix) is not part of the path, which arrives encoded.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    char* decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
    if (!decoded) return std::nullopt;  // malformed escapes, or an escaped NUL
    std::string windowsPath = decoded;
    g_free(decoded);
    auto native = platform::toNativePath(windowsPath);
    if (!native || !platform::isAbsoluteNative(native->text())) return std::nullopt;  // only absolute paths name a picture
    return native;
}

void registerPictureScheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kPictureScheme, &servePicture, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context),
                                                         kPictureScheme);
}
