#include "BoundedServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

thread_local const DeadlineStream* current = nullptr;

// The answer to one connection too many. The request is not read (that is the time being refused): what has
// already arrived is taken off the socket first, so that closing it does not reset the connection before the
// client has read the answer.
void Refuse(socket_t sock) {
    char drain[4096];
    for (int k = 0; k < 16 && recv(sock, drain, sizeof drain, MSG_DONTWAIT) > 0; ++k) {
    }
    static constexpr char kBody[] = R"({"error":"too many connections from one address; try again later","retry":1})";
    static const std::string answer = "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\n"
                                      "Retry-After: 1\r\nConnection: close\r\nContent-Length: " +
                                      std::to_string(sizeof kBody - 1) + "\r\n\r\n" + kBody;
    [[maybe_unused]] const ssize_t sent = send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

BoundedServer::BoundedServer(int perAddress) : perAddress_(perAddress) {}

DeadlineStream::Cut BoundedServer::RequestCut() {
    return current ? current->WhyCut() : DeadlineStream::Cut::None;
}

std::string BoundedServer::AddressKey(const sockaddr_storage& at) {
    char text[INET6_ADDRSTRLEN] = {};
    if (at.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(at).sin_addr, text, sizeof text);
        return text;
    }
    if (at.ss_family != AF_INET6) return {};
    in6_addr a = reinterpret_cast<const sockaddr_in6&>(at).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        inet_ntop(AF_INET, a.s6_addr + 12, text, sizeof text);
        return text;
    }
    std::memset(a.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &a, text, sizeof text);
    return std::string(text) + "/64";
}

bool BoundedServer::Enter(const std::string& key) {
    if (perAddress_ <= 0) return true;
    const std::lock_guard lock(mutex_);
    int& held = held_[key];
    if (held >= perAddress_) return false;
    ++held;
    return true;
}

void BoundedServer::Leave(const std::string& key) {
    if (perAddress_ <= 0) return;
    const std::lock_guard lock(mutex_);
    if (const auto it = held_.find(key); it != held_.end() && --it->second <= 0) held_.erase(it);
}

// The library's own loop over a connection's requests, with reads bounded by a deadline per request.
bool BoundedServer::process_and_close_socket(socket_t sock) {
    using namespace std::chrono;
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    const std::string key = getpeername(sock, reinterpret_cast<sockaddr*>(&at), &size) == 0 ? AddressKey(at) : "";
    bool served = false;
    if (Enter(key)) {
        const auto readLimit = seconds(read_timeout_sec_) + microseconds(read_timeout_usec_);
        // A chunked body's framing is a few bytes a chunk: an eighth more than the body's cap is plenty.
        const size_t bodyLimit =
            payload_max_length_ > SIZE_MAX / 2 ? SIZE_MAX : payload_max_length_ + payload_max_length_ / 8 + 4096;
        DeadlineStream stream(
            sock, svr_sock_,
            duration_cast<milliseconds>(seconds(write_timeout_sec_) + microseconds(write_timeout_usec_)), bodyLimit);
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.WaitForRequest(seconds(keep_alive_timeout_sec_))) break;
            stream.Begin(DeadlineStream::Clock::now() + readLimit);
            bool closed = false;
            current = &stream;
            served = process_request(stream, left == 1, closed, nullptr);
            current = nullptr;
            // A request cut off ends its connection: the rest of it is still on the way.
            if (!served || closed || stream.WhyCut() != DeadlineStream::Cut::None) break;
        }
        Leave(key);
    } else {
        Refuse(sock);
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}
