// orchid-local [port]: the local Orchid stand-in on 127.0.0.1 (default port 47800), with a demo
// account "folio" / "folio123". Prints the service configuration and runs until interrupted.
#include "OrchidLocal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}

int main(int argc, char** argv)
{
    int port = 47800;
    if (argc > 1) {
        char* end = nullptr;
        long value = std::strtol(argv[1], &end, 10);
        if (!end || *end != '\0' || value < 0 || value > 65535) {
            std::fprintf(stderr, "usage: orchid-local [port]\n");
            return 2;
        }
        port = static_cast<int>(value);
    }
    orchid::OrchidLocal server;
    server.addUser("folio", "folio123", "Folio");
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
