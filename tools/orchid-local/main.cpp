// orchid-local: the local Orchid stand-in on 127.0.0.1, for tests of other clients and for a person
// with curl. Its state is kept in the data folder (--data); a store that is empty gets the demo
// account "folio" / "folio123". Prints the service configuration and runs until interrupted.
#include "OrchidLocal.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}

int main(int argc, char** argv)
{
    CLI::App app { "The local Orchid stand-in: every service the app calls, on 127.0.0.1.", "orchid-local" };
    int port = 47800;
    std::string data;
    app.add_option("--port", port, "port to listen on (0: a free one)")->capture_default_str()->check(CLI::Range(0, 65535));
    app.add_option("--data", data, "folder the stand-in keeps its state in (made when missing; default: a temporary folder removed on exit)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "orchid-local: %s (see --help)\n", e.what());
        return 2;
    }

    orchid::OrchidLocal server(data);
    if (!server.storeError().empty()) {
        std::fprintf(stderr, "orchid-local: %s\n", server.storeError().c_str());
        return 1;
    }
    if (server.storeWasEmpty() && server.addUser("folio", "folio123", "Folio") == 0) {
        std::fprintf(stderr, "orchid-local: cannot store the demo account: %s\n", server.storeError().c_str());
        return 1;
    }
    int bound = server.start(port);
    if (bound < 0) {
        std::fprintf(stderr, "orchid-local: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << JSON::write(server.serviceConfiguration()) << std::endl;
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    return 0;
}
