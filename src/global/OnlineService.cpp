/*
 * Passes leaderboard work between the frame's thread and one worker thread through two queues. The
 * frame's side puts a Job in jobs_, Run makes the HTTP call and puts a Result in results_, and
 * Poll hands it to Apply, which updates the account, tickets, outbox and boards. A ticket moves
 * from tickets_ to inPlay_ in TakeTicket and on to outbox_ in Send, and its id ends in acked_ once
 * the game is accepted. While the worker runs, jobs_, results_, workerToken_ and stop_ are touched
 * only under mutex_; the store and the other changing state belong to the frame's side.
 */
#include "global/OnlineService.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "static/GameRecords.h"
#include "static/SaveManager.h"

namespace {

using Json = OnlineService::Json;

// Waits between tries while the service does not answer: doubling from one second to a minute.
constexpr double kFirstBackoff = 1.0;
// The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, as 64 is cut to this limit.
constexpr double kLastBackoff = 60.0;

// Empty means the ticket is unusable: not an object, no id, or an id IdText cannot turn into text.
// Load and Apply drop such tickets on that sign.
std::string TicketId(const Json& ticket) {
    if (!ticket.is_object()) return {};
    const auto it = ticket.find("id");
    return it == ticket.end() ? std::string{} : OnlineService::IdText(*it);
}

// With exceptions off, bad text gives a discarded value that is neither object nor array, so the
// callers' type checks cover broken JSON as well.
Json Parse(const std::string& text) {
    return Json::parse(text, nullptr, false);
}

} // namespace

// The number 7 and the text "7" both give "7", so ids compare equal whichever form the service
// used. Other kinds, such as 1.5 or true, give an empty string.
std::string OnlineService::IdText(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return {};
}

// The order matters: Reconcile needs the outbox, tickets in play and acknowledged ids that Load
// reads, and the outbox is queued only after Reconcile has added to it. The thread starts last
// because Load writes workerToken_ without the lock.
OnlineService::OnlineService(std::string url) : url_(std::move(url)) {
    Load();
    Reconcile();
    if (token_.empty()) {
        Queue({Job::Kind::Register, 0, {}, {}, "{}"});
    }
    for (const Json& item : outbox_)
        QueueGame(item);
    for (std::int32_t t = 0; t < 4; ++t)
        TopUp(t);
    worker_ = std::thread([this] { Run(); });
}

OnlineService::~OnlineService() {
    Stop();
    if (worker_.joinable()) worker_.join();
}

void OnlineService::Stop() {
    {
        // Setting the flag under the lock keeps the worker from testing it, finding it false and
        // then going to sleep just after the notify below has passed.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The destructor calls Stop again, perhaps long after a newer service became the instance; the
    // test leaves that one in place.
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The store

void OnlineService::Load() {
    Json o = Parse(SaveManager::LoadOnline());
    if (!o.is_object()) return;
    // The record is the service's it names ("server"; one without a name is the service in use, as
    // before names were kept). Another service's account, tickets and unsent games are never shown
    // to this one: they wait aside, whole, for a switch back.
    if (const auto aside = o.find("others"); aside != o.end()) {
        if (aside->is_object()) others_ = std::move(*aside);
        o.erase("others");
    }
    const std::string owner = o.value("server", Json{}).is_string() ? o["server"].get<std::string>() : url_;
    // Example: the store names server A and holds B under "others", and url_ is B. A's whole
    // record moves to others_[A], and B's is taken out of others_ and read below as this service's
    // own.
    if (owner != url_) {
        others_[owner] = std::move(o);
        o = Json::object();
        if (const auto mine = others_.find(url_); mine != others_.end()) {
            if (mine->is_object()) o = std::move(*mine);
            others_.erase(mine);
        }
    }
    // Covers the case where the record was already this service's: a second one under the same URL
    // must not be written back beside it.
    others_.erase(url_);
    if (const auto p = o.find("player"); p != o.end() && p->is_object()) {
        const auto id = p->find("id");
        const auto token = p->find("token");
        // The account counts only with both a usable id and a token. Otherwise token_ stays empty
        // and the constructor asks for a new account.
        if (id != p->end() && !IdText(*id).empty() && token != p->end() && token->is_string()) {
            playerId_ = IdText(*id);
            token_ = token->get<std::string>();
            workerToken_ = token_;
        }
    }
    if (const auto t = o.find("tickets"); t != o.end() && t->is_object()) {
        for (std::int32_t type = 0; type < 4; ++type) {
            const auto pool = t->find(std::to_string(type));
            if (pool == t->end() || !pool->is_array()) continue;
            for (const Json& ticket : *pool)
                if (!TicketId(ticket).empty()) tickets_[static_cast<size_t>(type)].push_back(ticket);
        }
    }
    if (const auto b = o.find("outbox"); b != o.end() && b->is_array())
        for (const Json& item : *b)
            if (item.is_object() && !TicketId(item.value("ticket", Json{})).empty()) outbox_.push_back(item);
    // An entry is kept only when its key equals the id inside the ticket, since Send and Reconcile
    // look up by key while the outbox is searched by the inner id.
    if (const auto p = o.find("inplay"); p != o.end() && p->is_object())
        for (const auto& [id, ticket] : p->items())
            if (TicketId(ticket) == id) inPlay_[id] = ticket;
    if (const auto a = o.find("acked"); a != o.end() && a->is_array())
        for (const Json& id : *a)
            if (id.is_string()) acked_.push_back(id.get<std::string>());
    if (const auto boards = o.find("boards"); boards != o.end() && boards->is_object()) {
        for (const auto& [key, value] : boards->items()) {
            if (!value.is_object() || !value.contains("entries") || !value["entries"].is_array()) continue;
            Board& b = boards_[key];
            b.entries = value["entries"];
            b.fetchedAt = value.value("at", "");
        }
    }
}

// Rewrites the whole record each time, with the other services' records carried along in others_;
// leaving them out would erase their accounts and unsent games.
void OnlineService::Store() const {
    Json o = Json::object();
    o["v"] = 1;
    if (!token_.empty()) o["player"] = {{"id", playerId_}, {"token", token_}};
    Json tickets = Json::object();
    for (size_t t = 0; t < tickets_.size(); ++t)
        tickets[std::to_string(t)] = tickets_[t];
    o["tickets"] = std::move(tickets);
    o["outbox"] = outbox_;
    o["inplay"] = Json::object();
    for (const auto& [id, ticket] : inPlay_)
        o["inplay"][id] = ticket;
    o["acked"] = acked_;
    Json boards = Json::object();
    for (const auto& [key, b] : boards_)
        if (!b.fetchedAt.empty()) boards[key] = {{"at", b.fetchedAt}, {"entries", b.entries}};
    o["boards"] = std::move(boards);
    o["server"] = url_;
    if (!others_.empty()) o["others"] = others_;
    // The replace handler puts a substitute character where a string holds invalid UTF-8; the
    // default handler would throw.
    SaveManager::SaveOnline(o.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A game recorded with a ticket whose sending was not queued yet (the game was stopped between the
// two writes) is queued now; one the service acknowledged is not.
void OnlineService::Reconcile() {
    bool changed = false;
    for (const GameRecord& g : GameRecords::All()) {
        // Only a finished game with a ticket and its moves qualifies; one still being played keeps
        // its ticket in inPlay_.
        if (g.ticket.empty() || !g.hasMoves || g.ended == GameRecord::End::Playing) continue;
        if (std::find(acked_.begin(), acked_.end(), g.ticket) != acked_.end()) continue;
        const bool queued = std::any_of(outbox_.begin(), outbox_.end(),
                                        [&](const Json& item) { return TicketId(item["ticket"]) == g.ticket; });
        if (queued) continue;
        const auto ticket = inPlay_.find(g.ticket);
        // Without the ticket itself there is nothing to send. This also passes over refused games,
        // whose tickets left inPlay_ when they were queued.
        if (ticket == inPlay_.end()) continue;
        outbox_.push_back({{"ticket", ticket->second}, {"record", Parse(g.ToJson())}});
        inPlay_.erase(ticket);
        changed = true;
    }
    if (changed) Store();
}

// ---------------------------------------------------------------------------------------------
// The frame's side

void OnlineService::Queue(Job job) {
    {
        std::lock_guard lock(mutex_);
        // Ticket and game jobs cannot run without a token, so the job that obtains it goes ahead
        // of them.
        if (job.kind == Job::Kind::Register)
            jobs_.push_front(std::move(job));
        else
            jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// The item stays in outbox_ while its copy is sent; the ticket id in the job's key is how Apply
// finds it again when the answer comes.
void OnlineService::QueueGame(const Json& item) {
    Queue(
        {Job::Kind::Game, 0, TicketId(item["ticket"]), {}, item.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

void OnlineService::TopUp(std::int32_t type) {
    const auto t = static_cast<size_t>(type);
    // One request per type at a time: the flag holds until Apply sees the answer, so repeated
    // calls do not ask twice for the same gap. With 3 of 4 tickets left, the count asked for is 1.
    if (ticketsAsked_[t] || tickets_[t].size() >= poolSize) return;
    ticketsAsked_[t] = true;
    const Json body = {{"type", type}, {"count", poolSize - tickets_[t].size()}};
    Queue({Job::Kind::Tickets, type, {}, {}, body.dump()});
}

std::optional<Json> OnlineService::TakeTicket(std::int32_t type) {
    if (type < 0 || type > 3) return std::nullopt;
    auto& pool = tickets_[static_cast<size_t>(type)];
    std::optional<Json> ticket;
    if (!pool.empty()) {
        ticket = pool.front();
        pool.erase(pool.begin());
        // The ticket is stored as in play before the caller gets it, so a game stopped before Send
        // can still be matched by Reconcile at the next start.
        inPlay_[TicketId(*ticket)] = *ticket;
        Store();
    }
    TopUp(type);
    return ticket;
}

std::optional<Json> OnlineService::TicketInPlay(const std::string& id) const {
    const auto it = inPlay_.find(id);
    if (it == inPlay_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint64_t> OnlineService::SeedOf(const Json& ticket) {
    if (!ticket.is_object()) return std::nullopt;
    const auto it = ticket.find("seed");
    if (it == ticket.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The whole text must be a number that fits: "123" gives 123, while "", "12x", "-1" and
    // anything above 18446744073709551615 give none.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

void OnlineService::Send(const std::string& ticketId, const Json& record) {
    const auto ticket = inPlay_.find(ticketId);
    if (ticket == inPlay_.end()) return;
    Json item = {{"ticket", ticket->second}, {"record", record}};
    // Taking the ticket out makes a second Send for the same id do nothing. The outbox is stored
    // before the job is queued, so the game survives a stop before the call.
    inPlay_.erase(ticket);
    outbox_.push_back(item);
    Store();
    QueueGame(item);
}

// Type 2, "week" and around give "2/week/around"; without around the key is "2/week". The stored
// boards use the same keys.
std::string OnlineService::BoardKey(std::int32_t type, const std::string& period, bool around) {
    return std::to_string(type) + "/" + period + (around ? "/around" : "");
}

void OnlineService::RequestBoard(std::int32_t type, const std::string& period, bool around) {
    const std::string key = BoardKey(type, period, around);
    Board& b = boards_[key];
    // Repeated requests for one board merge into the fetch under way; Apply clears the flag
    // whether or not the fetch succeeds.
    if (b.pending) return;
    b.pending = true;
    std::string path = "/v1/leaderboards/" + std::to_string(type);
    if (around)
        path += "/around/" + playerId_ + "?n=4&period=" + period;
    else
        path += "?period=" + period + "&limit=10";
    Queue({Job::Kind::Board, type, key, path, {}});
    // A request moves the version too, so a screen watching it can show the pending state.
    ++version_;
}

// An unknown board gives a shared empty one rather than a new map entry. A reference to a known
// board stays valid as others are added, but Apply changes what it holds.
const OnlineService::Board& OnlineService::BoardOf(std::int32_t type, const std::string& period, bool around) const {
    static const Board none;
    const auto it = boards_.find(BoardKey(type, period, around));
    return it == boards_.end() ? none : it->second;
}

void OnlineService::Poll() {
    std::vector<Result> results;
    {
        std::lock_guard lock(mutex_);
        if (results_.empty()) return;
        // The lock covers only the swap. Apply must run after it is released, because the Register
        // case locks the same non-recursive mutex.
        results.swap(results_);
    }
    for (const Result& r : results)
        Apply(r);
    ++version_;
    // Screens that show the boards look at the version in their own frame step, which may have
    // come before this one: one more frame lets every one see it.
    eng::Engine::Wake();
}

void OnlineService::Apply(const Result& r) {
    const Json body = Parse(r.body);
    switch (r.job.kind) {
    case Job::Kind::Register: {
        if (body.is_object() && body.contains("player") && !IdText(body["player"]).empty() && body.contains("token") &&
            body["token"].is_string()) {
            playerId_ = IdText(body["player"]);
            token_ = body["token"].get<std::string>();
            {
                std::lock_guard lock(mutex_);
                // The worker reads this copy under the lock and never token_. The notify below
                // then ends its wait for the account.
                workerToken_ = token_;
            }
            wake_.notify_all();
            Store();
        }
        break;
    }
    case Job::Kind::Tickets: {
        const auto t = static_cast<size_t>(r.job.type);
        // Cleared before the answer is checked, so that after a refusal the next TopUp can ask
        // again.
        ticketsAsked_[t] = false;
        if (!body.is_object() || !body.contains("tickets") || !body["tickets"].is_array()) break;
        for (const Json& ticket : body["tickets"])
            if (!TicketId(ticket).empty() && tickets_[t].size() < poolSize) tickets_[t].push_back(ticket);
        Store();
        break;
    }
    case Job::Kind::Game: {
        const auto it = std::find_if(outbox_.begin(), outbox_.end(),
                                     [&](const Json& item) { return TicketId(item["ticket"]) == r.job.key; });
        // Refused games leave the outbox too: Run has already held back unanswered calls, 429 and
        // 5xx for another try, so a status such as 400 is final here.
        if (it != outbox_.end()) outbox_.erase(it);
        if (r.status >= 200 && r.status < 300) {
            acked_.push_back(r.job.key);
            while (acked_.size() > ackedKept)
                acked_.pop_front();
        } else {
            const std::string reason = body.is_object() ? body.value("error", r.body) : r.body;
            eng::Log::Warn("online: the service refused game " + r.job.key + " (" + std::to_string(r.status) +
                           "): " + reason);
        }
        Store();
        break;
    }
    case Job::Kind::Board: {
        Board& b = boards_[r.job.key];
        b.pending = false;
        if (r.status == 200 && body.is_object() && body.contains("entries") && body["entries"].is_array()) {
            b.entries = body["entries"];
            b.fetchedAt = GameRecord::NowUtc();
            b.offline = false;
            Store();
        } else {
            // The earlier entries and their date stay, so the screen still has something to show.
            b.offline = true;
        }
        break;
    }
    }
}

// Blocks the calling thread in 20 ms steps and polls itself, since no frame does so meanwhile.
// Poll comes before the time check, so even 0 seconds takes in answers that are ready.
bool OnlineService::Drain(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        Poll();
        if (outbox_.empty()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// ---------------------------------------------------------------------------------------------
// The worker

void OnlineService::Run() {
    // The client lives on this thread alone. The lock is held throughout the loop except in the
    // waits and during the HTTP call.
    eng::HttpClient http(url_);
    double backoff = kFirstBackoff;
    std::unique_lock lock(mutex_);
    // A board the player is looking at goes before everything else, even while the rest waits to
    // be tried again.
    const auto boardWaiting = [this] {
        return std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.kind == Job::Kind::Board; });
    };
    while (!stop_) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) break;
        auto next = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.kind == Job::Kind::Board; });
        if (next == jobs_.end()) next = jobs_.begin();
        const bool needsToken = next->kind == Job::Kind::Tickets || next->kind == Job::Kind::Game;
        // The new token gets here only after the frame's Poll has applied the account's answer.
        // The job stays in the queue meanwhile, and the next round chooses afresh, so a board can
        // overtake it.
        if (needsToken && workerToken_.empty()) {
            // The account is on its way (its job is first in line); wait for it.
            wake_.wait_for(lock, std::chrono::duration<double>(backoff),
                           [&] { return stop_ || !workerToken_.empty() || boardWaiting(); });
            continue;
        }
        // Job and token are copied out before unlocking: the frame may push to jobs_ during the
        // call, which invalidates deque iterators, or change workerToken_.
        Job job = std::move(*next);
        jobs_.erase(next);
        const std::string token = workerToken_;
        lock.unlock();

        eng::HttpResponse answer;
        switch (job.kind) {
        case Job::Kind::Register: answer = http.Post("/v1/players", job.body, {}); break;
        case Job::Kind::Tickets: answer = http.Post("/v1/tickets", job.body, token); break;
        case Job::Kind::Game: answer = http.Post("/v1/games", job.body, token); break;
        case Job::Kind::Board: answer = http.Get(job.path, token); break;
        }
        // No answer, an overloaded service or a server fault: try again later, in the same order.
        // A board is not retried: the screen shows the last one it had, marked offline.
        const bool retry =
            job.kind != Job::Kind::Board && (!answer.Answered() || answer.status == 429 || answer.status >= 500);

        lock.lock();
        if (retry) {
            // Back at the head, so an older game is still tried before those queued after it.
            jobs_.push_front(std::move(job));
            const double wait =
                answer.retryAfterSeconds >= 0 ? std::min<double>(answer.retryAfterSeconds, kLastBackoff) : backoff;
            // A service that asks for 5 seconds gets 5, and one that asks for 300 gets 60; the
            // backoff doubles in both cases.
            backoff = std::min(backoff * 2, kLastBackoff);
            wake_.wait_for(lock, std::chrono::duration<double>(wait), [&] { return stop_ || boardWaiting(); });
            continue;
        }
        backoff = kFirstBackoff;
        results_.push_back({std::move(job), answer.status, std::move(answer.body)});
        // Poll takes it at the next frame: a loop at rest is woken for it.
        eng::Engine::Wake();
    }
}
