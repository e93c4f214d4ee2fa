// Runs the media server alone for bench/media_server.sh: prints its port, serves until standard
// input closes.
#include <iostream>
#include <string>

#include "media/media_server.h"

int main(int argc, char** argv) {
    std::string token = argc > 1 ? argv[1] : "bench";
    media::MediaServer server = media::startMediaServer(token);
    std::cout << server.port << std::endl;
    if (server.port == 0) return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    media::stopMediaServer(server);
}
