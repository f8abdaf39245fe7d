// tesk-server: the online leaderboard. Hands out signed tickets, replays every game sent on one through the
// game's rules, and keeps the boards of everyone's best games by day, week and all time.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

#include <httplib.h>

#include "Api.h"
#include "BoundedServer.h"
#include "Cors.h"
#include "Secrets.h"
#include "ServerOptions.h"
#include "Store.h"
#include "TicketSigner.h"

int main(int argc, char** argv) {
    std::string message;
    bool help = false;
    const auto options = ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), message, help);
    if (!options) {
        (help ? std::cout : std::cerr) << message;
        return help ? 0 : 2;
    }
    if (!Secrets::Init()) {
        std::cerr << "tesk-server: no source of randomness\n";
        return 1;
    }
    // SIGTERM and SIGINT are taken by one thread that stops the server; every other thread leaves them alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    std::unique_ptr<TicketSigner> signer;
    try {
        store = Store::Open(options->db, options->threads);
        // The first server over a database makes the key; every later one, on any machine, reads it.
        const TicketSigner fresh;
        signer = std::make_unique<TicketSigner>(store->SettingOrPut("ticket-key", fresh.Secret()));
    } catch (const std::exception& e) {
        std::cerr << "tesk-server: " << e.what() << "\n";
        return 1;
    }

    BoundedServer server(options->addressConnections);
    const int threads = options->threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    Api api(*store, *signer, *options);
    api.Mount(server);
    const Cors cors(options->allowOrigins);
    cors.Mount(server);
    // The library listens with a backlog of 5: a burst of players connecting at once would have their
    // connections dropped and retried a second later. Keep the socket and listen again with room for them.
    int listening = -1;
    server.set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    const int port = options->port == 0 ? server.bind_to_any_port(options->host)
                                        : (server.bind_to_port(options->host, options->port) ? options->port : -1);
    if (port < 0) {
        std::cerr << "tesk-server: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }
    if (listening >= 0) listen(listening, SOMAXCONN);
    // A stop asked for before the server has begun to serve is lost by the library, so the stopper asks again
    // until serving has ended.
    std::atomic<bool> finished{false};
    std::thread stopper([&server, &finished, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        while (!finished) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::cout << "listening on " << options->host << ":" << port << std::endl;
    const bool served = server.listen_after_bind();
    finished = true;
    // Ended without a signal (the socket failed): wake the stopper so it can be joined.
    if (!served) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cout << "stopped" << std::endl;
    return served ? 0 : 1;
}
