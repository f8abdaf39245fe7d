#include "DeadlineStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// How often a wait for a client's bytes looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

void IpAndPort(const sockaddr_storage& at, socklen_t size, std::string& ip, int& port) {
    if (at.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in&>(at).sin_port);
    else if (at.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(at).sin6_port);
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&at), size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
        ip = host;
}

} // namespace

DeadlineStream::DeadlineStream(socket_t sock, const std::atomic<socket_t>& listening,
                               std::chrono::milliseconds writeWait, size_t bodyLimit)
    : sock_(sock), listening_(listening), writeWait_(writeWait), bodyLimit_(bodyLimit), deadline_(Clock::now()) {}

bool DeadlineStream::WaitForRequest(std::chrono::milliseconds wait) {
    if (from_ < to_) return true; // the client sent it along with the one before
    return Wait(POLLIN, Clock::now() + wait, true) == Waited::Ready;
}

void DeadlineStream::Begin(Clock::time_point deadline) {
    deadline_ = deadline;
    cut_ = Cut::None;
    inHead_ = true;
    headBytes_ = lineBytes_ = bodyBytes_ = 0;
    last_ = 0;
}

bool DeadlineStream::Account(const char* bytes, size_t n) {
    size_t k = 0;
    // The head ends at its first empty line, as the library reads it: "\r\n" alone.
    for (; inHead_ && k < n; ++k) {
        if (++headBytes_ > kHeadLimit) {
            cut_ = Cut::HeadTooLarge;
            return false;
        }
        if (bytes[k] == '\n') {
            inHead_ = !(lineBytes_ == 1 && last_ == '\r');
            lineBytes_ = 0;
        } else {
            ++lineBytes_;
        }
        last_ = bytes[k];
    }
    bodyBytes_ += n - k;
    if (bodyBytes_ > bodyLimit_) {
        cut_ = Cut::BodyTooLarge;
        return false;
    }
    return true;
}

DeadlineStream::Waited DeadlineStream::Wait(short events, Clock::time_point until, bool heedStop) const {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    while (true) {
        const auto now = Clock::now();
        if (now >= until) return Waited::Late;
        // Rounded up, so a wait never wakes just before its end and spins.
        const auto left = duration_cast<milliseconds>(until - now) + milliseconds(1);
        pollfd p{sock_, events, 0};
        const int n = poll(&p, 1, static_cast<int>(std::min(left, kStopCheck).count()));
        if (n > 0) return Waited::Ready; // hang-ups and errors too: the read or write that follows says which
        if (n < 0 && errno != EINTR) return Waited::Failed;
        if (heedStop && listening_ == INVALID_SOCKET) return Waited::Stopped;
    }
}

bool DeadlineStream::is_readable() const {
    if (from_ < to_) return true;
    const Waited w = Wait(POLLIN, deadline_, true);
    if (w == Waited::Late) cut_ = Cut::Late;
    return w == Waited::Ready;
}

bool DeadlineStream::is_writable() const {
    return Wait(POLLOUT, Clock::now() + writeWait_, false) == Waited::Ready;
}

// Reads and writes try the socket first and wait only when it has nothing or no room: most of a request has
// arrived by the time it is read, and most answers fit the socket's buffer, so this saves a poll each time.
ssize_t DeadlineStream::read(char* ptr, size_t size) {
    if (from_ == to_) {
        if (Clock::now() >= deadline_) {
            cut_ = Cut::Late;
            return -1;
        }
        // Large reads (a body's) go straight to the caller.
        const bool direct = size >= buffer_.size();
        char* into = direct ? ptr : buffer_.data();
        const size_t room = direct ? size : buffer_.size();
        ssize_t n = 0;
        while ((n = recv(sock_, into, room, MSG_DONTWAIT)) < 0) {
            if (errno == EINTR) continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_readable()) return -1;
        }
        if (n <= 0) return n;
        if (direct) return Account(ptr, static_cast<size_t>(n)) ? n : -1;
        from_ = 0;
        to_ = static_cast<size_t>(n);
    }
    const size_t taken = std::min(size, to_ - from_);
    std::memcpy(ptr, buffer_.data() + from_, taken);
    from_ += taken;
    if (!Account(ptr, taken)) return -1;
    return static_cast<ssize_t>(taken);
}

ssize_t DeadlineStream::write(const char* ptr, size_t size) {
    ssize_t n = 0;
    while ((n = send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT)) < 0) {
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) return -1;
    }
    return n;
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&at), &size) == 0) IpAndPort(at, size, ip, port);
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&at), &size) == 0) IpAndPort(at, size, ip, port);
}
