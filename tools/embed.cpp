// Build tool: turns files into C++ byte arrays.
//   oskeli-embed file OUT.cpp SYMBOL INPUT
//   oskeli-embed page OUT.cpp SYMBOL INDEX.html --css A.css ... --js A.js ...
// "page" joins the style sheets and scripts into index.html at the markers
// <!-- @styles --> and <!-- @scripts -->, in the order given.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

static std::string readAll(const std::string& path) {
    // Binary mode stops newline translation, so the embedded bytes and their count match the file
    // on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "oskeli-embed: cannot read " << path << "\n";
        std::exit(1);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Swaps only the first occurrence of the marker. A missing marker ends the build, before main has
// written any output.
static void replaceMarker(std::string& doc, const std::string& marker, const std::string& with) {
    auto pos = doc.find(marker);
    if (pos == std::string::npos) {
        std::cerr << "oskeli-embed: marker " << marker << " missing\n";
        std::exit(1);
    }
    doc.replace(pos, marker.size(), with);
}

// The generated array is private to its source file; other code reaches it through the function
// named sym in namespace embedded.
static void writeArray(const std::string& out, const std::string& sym, const std::string& bytes) {
    std::string text = "#include <cstddef>\n#include <string_view>\nnamespace embedded {\nstatic const unsigned char " +
                       sym + "Bytes[] = {";
    // A byte needs at most four characters ("255,") plus a line break every 24 bytes, so five per
    // byte is enough.
    text.reserve(bytes.size() * 5 + 256);
    char buf[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) text += "\n";
        // Where char is signed, byte 0xE9 would print as a negative number without the cast; with
        // it, the text is "233,".
        std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned char>(bytes[i]));
        text += buf;
    }
    // The extra 0 follows the last comma and keeps the array non-empty for empty input; the view's
    // length leaves it out.
    text += "0};\nstd::string_view " + sym + "() { return {reinterpret_cast<const char*>(" + sym + "Bytes), " +
            std::to_string(bytes.size()) + "}; }\n}\n";
    std::ofstream o(out, std::ios::binary);
    o << text;
    if (!o) {
        std::cerr << "oskeli-embed: cannot write " << out << "\n";
        std::exit(1);
    }
}

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 4) {
        std::cerr << "usage: oskeli-embed file|page OUT SYMBOL INPUT [--css ...] [--js ...]\n";
        return 2;
    }
    std::string bytes = readAll(a[3]);
    if (a[0] == "page") {
        // into selects the buffer that later paths are appended to; paths before the first flag
        // are skipped. The newline after each file keeps a final // comment from swallowing the
        // next script.
        std::string css, js, *into = nullptr;
        for (size_t i = 4; i < a.size(); ++i) {
            if (a[i] == "--css") into = &css;
            else if (a[i] == "--js") into = &js;
            else if (into) *into += readAll(a[i]) + "\n";
        }
        // Both markers are required even when no style sheets or scripts are given.
        replaceMarker(bytes, "<!-- @styles -->", "<style>\n" + css + "</style>");
        replaceMarker(bytes, "<!-- @scripts -->", "<script>\n" + js + "</script>");
    }
    writeArray(a[1], a[2], bytes);
    return 0;
}
