#include "media/file_answer_head.h"

namespace media {

std::string fileAnswerHead(const FileAnswer& a) {
    std::string h;
    h.reserve(320);
    h += a.version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    h += a.partial ? "206 Partial Content\r\n" : "200 OK\r\n";
    auto field = [&h](std::string_view name, std::string_view value) {
        h.append(name).append(": ").append(value).append("\r\n");
    };
    for (auto [name, value] : kSafetyFields) field(name, value);
    field("Content-Type", a.type);
    field("Accept-Ranges", "bytes");
    if (a.partial)
        field("Content-Range", "bytes " + std::to_string(a.first) + "-" + std::to_string(a.last) + "/" + std::to_string(a.size));
    field("Content-Length", std::to_string(a.length));
    // What is not said is HTTP/1.1's keeping and HTTP/1.0's closing.
    if (a.version == 10 && a.keepAlive) field("Connection", "keep-alive");
    if (a.version != 10 && !a.keepAlive) field("Connection", "close");
    h += "\r\n";
    return h;
}

}  // namespace media
