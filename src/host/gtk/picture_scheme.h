#pragma once
// The custom URI scheme through which the page shows local pictures. A picture's URL is the base
// followed by the percent-encoded Windows path; only regular files are served.
#include <optional>
#include <string>

#include "host/picture_answer.h"
#include "platform/native_path.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _SoupMessageHeaders SoupMessageHeaders;

constexpr const char* kPictureScheme = "oskeli-picture";

// Registers the scheme on the context, as a local scheme (only local documents may load it).
void registerPictureScheme(WebKitWebContext* context);
// The base the page appends encodeURIComponent(windowsPath) to.
std::string pictureSchemeBase();
// The headers of a served picture's answer: the picture policy's, as they are. The caller owns them.
SoupMessageHeaders* pictureResponseHeaders(const PictureAnswer& answer);
// The absolute path that a picture URL names, or nothing when it names none.
std::optional<platform::NativePath> picturePathOf(const std::string& uri);
