#pragma once
// The HTTP server with bounds on what one client can hold. The library serves each connection on one of a
// fixed number of threads and times out each read on its own, so a client that sends a byte every few seconds,
// or keeps many half-sent connections open, could keep every thread for as long as it liked. Here a request
// must arrive whole within the read timeout counted from its first byte, and within a size (the connection is
// closed after either), and one address holds at most a few connections at once; more are answered 429 at once.

#include <mutex>
#include <string>
#include <unordered_map>

#include <httplib.h>

#include "DeadlineStream.h"

class BoundedServer : public httplib::Server {
public:
    // `perAddress`: connections one address may hold at once (0: no cap).
    explicit BoundedServer(int perAddress);

    // Why the request being handled on this thread was cut off while it arrived (too slow, too large), if it was.
    static DeadlineStream::Cut RequestCut();
    // The key connections are counted under: the IPv4 address, or an IPv6 address's /64 (one subscriber's
    // network, where every address is as easy to take as any other).
    static std::string AddressKey(const sockaddr_storage& at);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Takes one of the address's places; false when it holds all of them.
    bool Enter(const std::string& key);
    void Leave(const std::string& key);

    int perAddress_;
    std::mutex mutex_;
    std::unordered_map<std::string, int> held_;
};
