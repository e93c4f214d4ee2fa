#include "host/gtk/picture_scheme.h"

#include <gio/gunixinputstream.h>
#include <webkit2/webkit2.h>

#include "host/picture_answer.h"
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
    PictureAnswer answer = answerPicture(*native);
    if (!answer.found) return refuse(request);
    // WebKit reads the stream itself, off the UI thread, in chunks, from a local file: no reader
    // on the other side can stall it, so the send limit has nothing to watch here.
    // The stream takes the descriptor over and closes it.
    GInputStream* stream = g_unix_input_stream_new(static_cast<int>(answer.file.release()), TRUE);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, answer.size);
    for (const auto& [name, value] : answer.headers)
        if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(response, value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, pictureResponseHeaders(answer));  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

SoupMessageHeaders* pictureResponseHeaders(const PictureAnswer& answer) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    return headers;
}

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
