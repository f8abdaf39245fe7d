#pragma once
// One client connection as the HTTP library reads and writes it, with bounds on reading each request: it must
// have arrived whole (request line, headers and body) by the deadline set at its start, however the client
// spaces its bytes, and within a size (the library itself bounds neither the number of header lines nor a
// chunked body). Writing an answer is never cut short by them (each write waits at most the write timeout),
// and a stopping server ends the waits for a client's next bytes.

#include <array>
#include <atomic>
#include <chrono>
#include <string>

#include <httplib.h>

class DeadlineStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    // Why the current request was cut off, if it was.
    enum class Cut { None, Late, HeadTooLarge, BodyTooLarge };
    // Most bytes of a request line and its headers together.
    static constexpr size_t kHeadLimit = 64 * 1024;

    // Over a connected socket (not owned). `listening` is the server's socket, INVALID_SOCKET once it stops;
    // `bodyLimit` the most bytes a body may take on the wire (chunked framing included).
    DeadlineStream(socket_t sock, const std::atomic<socket_t>& listening, std::chrono::milliseconds writeWait,
                   size_t bodyLimit);

    // Waits up to `wait` for the first byte of the next request; false when none came, the server stopped, or
    // the connection failed (a closed connection shows as readable: the request's first read then ends it).
    bool WaitForRequest(std::chrono::milliseconds wait);
    // Starts a request: every read from now on must be done by `deadline`.
    void Begin(Clock::time_point deadline);
    [[nodiscard]] Cut WhyCut() const { return cut_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    enum class Waited { Ready, Late, Stopped, Failed };
    // Waits for `events` until `until`, looking up every little while whether the server is stopping (only
    // when `heedStop`: an answer being written is finished whatever happens).
    Waited Wait(short events, Clock::time_point until, bool heedStop) const;
    // Counts bytes handed to the library against the request's sizes; false once one is exceeded.
    bool Account(const char* bytes, size_t n);

    socket_t sock_;
    const std::atomic<socket_t>& listening_;
    std::chrono::milliseconds writeWait_;
    size_t bodyLimit_;
    Clock::time_point deadline_;
    mutable Cut cut_ = Cut::None;
    // The current request so far: in its head (up to the empty line), the head's bytes and the current line's,
    // the last byte, and the body's bytes.
    bool inHead_ = true;
    size_t headBytes_ = 0;
    size_t lineBytes_ = 0;
    char last_ = 0;
    size_t bodyBytes_ = 0;
    // Bytes read ahead of what the library asked for: it reads request lines one byte at a time.
    std::array<char, 4096> buffer_{};
    size_t from_ = 0;
    size_t to_ = 0;
};
