#pragma once
// The game's link to the online leaderboard (tesk-server). A worker thread does every network call:
// it makes the player's anonymous account, fetches game tickets ahead, sends the outbox of finished
// games (with backoff while the service does not answer) and fetches boards. The frame's thread only
// hands it work and takes its answers in Poll, so nothing the player sees waits for the network.
// The store belongs to the frame's thread: everything that must survive (the account, the unused
// tickets, the outbox, the last boards seen) is written there through SaveManager as it changes,
// so a killed game loses nothing it had finished.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

class OnlineService {
public:
    using Json = nlohmann::ordered_json;

    // The service in use, or nullptr while the game is offline (no URL named).
    static inline OnlineService* instance = nullptr;

    // Tickets kept per board type, so that games started offline are still ranked.
    static constexpr size_t poolSize = 4;
    // Ticket ids of acknowledged games remembered, so a game recorded but not yet queued when the
    // game was killed is queued at the next start, and an acknowledged one never again.
    static constexpr size_t ackedKept = 200;

    // One leaderboard as the service last answered it.
    struct Board {
        Json entries = Json::array(); // as the service sent them
        std::string fetchedAt;        // UTC time of the answer, empty when none came yet
        bool offline = false;         // the last try got no answer
        bool pending = false;         // a fetch is on its way
    };

    // Starts the service at url (http://host:port), reading what the store kept of it.
    explicit OnlineService(std::string url);
    // Stops the worker; what is not sent stays in the outbox.
    ~OnlineService();
    OnlineService(const OnlineService&) = delete;
    OnlineService& operator=(const OnlineService&) = delete;

    // Tells the worker to stop after the call it is in, without waiting for it (the destructor
    // waits); the service is no longer the instance.
    void Stop();
    // Takes the worker's answers into the store and the boards (the frame's thread, once a frame).
    void Poll();
    // A ticket for a new game on a board type, taken from the pool (and a new one asked for); none
    // while the pool is empty, and the game is then played unranked.
    [[nodiscard]] std::optional<Json> TakeTicket(std::int32_t type);
    // The ticket of that id taken for a game not sent yet (a game in play goes on from it).
    [[nodiscard]] std::optional<Json> TicketInPlay(const std::string& id) const;
    // A ticket's seed: 64 bits as decimal text.
    [[nodiscard]] static std::optional<std::uint64_t> SeedOf(const Json& ticket);
    // Queues a finished game for sending: the id of the ticket it was played on (one TakeTicket
    // gave) and its record (JSON object). A ticket this service did not hand out sends nothing.
    void Send(const std::string& ticketId, const Json& record);
    // Asks for a board: period "day", "week" or "all"; around: the player's neighbourhood instead of
    // the top. The answer comes through Poll into BoardOf.
    void RequestBoard(std::int32_t type, const std::string& period, bool around);
    // The board last seen for that request (empty entries before any answer).
    [[nodiscard]] const Board& BoardOf(std::int32_t type, const std::string& period, bool around) const;
    // The player's id on the service, empty before the account exists.
    [[nodiscard]] const std::string& PlayerId() const { return playerId_; }
    // An id of the service's answer as text: ids may come as numbers or as texts.
    [[nodiscard]] static std::string IdText(const Json& value);
    // Unused tickets kept for a board type.
    [[nodiscard]] size_t TicketsKept(std::int32_t type) const {
        return type >= 0 && type < 4 ? tickets_[static_cast<size_t>(type)].size() : 0;
    }
    // Games waiting to be sent.
    [[nodiscard]] size_t OutboxSize() const { return outbox_.size(); }
    // Waits at most `seconds` for the outbox to empty (used on quitting); true when it did.
    bool Drain(double seconds);
    // Counts the answers taken in so far (the leaderboard screen redraws when it changes).
    [[nodiscard]] std::uint64_t Version() const { return version_; }
    [[nodiscard]] const std::string& Url() const { return url_; }

private:
    struct Job {
        enum class Kind { Register, Tickets, Game, Board } kind = Kind::Register;
        std::int32_t type = 0;
        std::string key;  // Game: the ticket id; Board: the board's key
        std::string path; // Board: the request path
        std::string body;
    };
    struct Result {
        Job job;
        int status = 0; // 0: no answer
        std::string body;
    };

    void Load();
    void Store() const;
    void Queue(Job job);
    void QueueGame(const Json& item);
    void Reconcile();
    void TopUp(std::int32_t type);
    void Apply(const Result& r);
    void Run();
    [[nodiscard]] static std::string BoardKey(std::int32_t type, const std::string& period, bool around);

    std::string url_;
    // Frame thread's state, mirrored in the store.
    std::string playerId_;
    std::string token_;
    std::array<std::vector<Json>, 4> tickets_{};
    std::array<bool, 4> ticketsAsked_{};
    std::vector<Json> outbox_;           // {"ticket":..., "record":...}
    std::map<std::string, Json> inPlay_; // tickets taken for games not sent yet, by id
    std::deque<std::string> acked_;      // ticket ids
    std::map<std::string, Board> boards_;
    Json others_ = Json::object(); // other services' records, by URL, kept as they were
    std::uint64_t version_ = 0;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Result> results_;
    std::string workerToken_;
    bool stop_ = false;
    std::thread worker_;
};
