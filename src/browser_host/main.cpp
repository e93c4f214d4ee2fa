// oskeli-browser-host: reads the extension's messages from standard input until the browser
// closes it, answering each on standard output.
#include <chrono>
#include <iostream>
#include <thread>

#include "browser_host/relay.h"
#include "platform/handoff_channel.h"
#include "platform/program_start.h"
#include "platform/shell.h"
#include "settings/config.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args = platform::programArguments(argc, argv);
    if (!relay::callerAllowed(args)) return 1;
    platform::useBinaryStandardStreams();
    const std::string channel = platform::handoffChannelName(homeDir());
    relay::Ports ports;
    ports.send = [&](const std::string& m) { return platform::sendHandoff(channel, m, 10000); };
    ports.startProgram = [] {
        // The program sits next to this host.
        auto program = platform::programBeside("oskeli-file-explorer");
        return program && platform::spawnOnItsOwn({program->text()}).ok();
    };
    ports.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    while (auto message = relay::readFrame(std::cin)) relay::writeFrame(std::cout, relay::answer(*message, ports));
    return 0;
}
