#include "PgDb.h"

#include <cstdlib>
#include <memory>

#include <libpq-fe.h>

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

std::string Message(pg_conn* conn) {
    std::string m = conn ? PQerrorMessage(conn) : "no connection";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
        m.pop_back();
    return m;
}

} // namespace

PgDb::PgDb(std::string url) : url_(std::move(url)) {
    conn_ = PQconnectdb(url_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = Message(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError("cannot connect to PostgreSQL: " + why);
    }
    Configure();
}

void PgDb::Configure() {
    // Notices (a table that already exists) are not the server's business to print.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // Every statement is prepared once and run many times with values that do not change its best plan (an
    // index range), so plan it once: by default the database plans the rank count again on every run.
    PQclear(PQexec(conn_, "SET plan_cache_mode = force_generic_plan"));
    // Such a plan does not know a page's LIMIT and would hand a read of a hundred rows to parallel workers;
    // every statement here reads a few hundred index entries at most, which one process does fastest.
    PQclear(PQexec(conn_, "SET max_parallel_workers_per_gather = 0"));
    // A record is a few kilobytes that the database compresses; lz4 costs a fraction of the default's time.
    // A server built without lz4 refuses the setting and keeps its default.
    PQclear(PQexec(conn_, "SET default_toast_compression = lz4"));
}

PgDb::~PgDb() {
    PQfinish(conn_);
}

void PgDb::Execute(const std::string& script) {
    const PgResult r(PQexec(conn_, script.c_str()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError("PostgreSQL: " + Message(conn_));
}

void PgDb::PrepareOnServer(const std::string& name, const std::string& sql) {
    const PgResult r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw DbError("cannot prepare " + name + ": " + Message(conn_));
}

void PgDb::Prepare(const std::string& name, const std::string& sql) {
    PrepareOnServer(name, sql);
    statements_[name] = sql;
}

namespace {

// The values as the text libpq sends; `texts` keeps them alive while `values` points into it.
void ParamTexts(const std::vector<Db::Value>& params, std::vector<std::string>& texts,
                std::vector<const char*>& values) {
    texts.clear();
    values.clear();
    texts.reserve(params.size());
    for (const Db::Value& v : params)
        texts.push_back(std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                                : std::get<std::string>(v));
    values.reserve(texts.size());
    for (const auto& t : texts)
        values.push_back(t.c_str());
}

std::vector<Db::Row> RowsOf(const PGresult* r) {
    std::vector<Db::Row> rows;
    const int count = PQntuples(r);
    const int columns = PQnfields(r);
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Db::Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, i, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t ChangedBy(PGresult* r) {
    const char* tuples = PQcmdTuples(r);
    return tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
}

} // namespace

std::vector<Db::Row> PgDb::Run(const std::string& name, const std::vector<Value>& params) {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    ParamTexts(params, texts, values);
    const PgResult r(
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError(name + ": " + Message(conn_));
    changed_ = ChangedBy(r.get());
    return RowsOf(r.get());
}

std::vector<Db::Result> PgDb::RunAll(const std::vector<Call>& calls) {
    // Every statement goes out before any answer is read, and the database runs them back to back: one round
    // trip, and a transaction's row locks are held only while it runs, not while this thread waits its turn.
    if (PQstatus(conn_) != CONNECTION_OK || !PQenterPipelineMode(conn_)) throw DbError("batch: " + Message(conn_));
    std::string error;
    size_t sent = 0;
    std::vector<std::string> texts;
    std::vector<const char*> values;
    for (const Call& c : calls) {
        int ok = 0;
        if (c.kind == Call::Kind::Statement) {
            ParamTexts(c.params, texts, values);
            ok = PQsendQueryPrepared(conn_, c.name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                     nullptr, 0);
        } else {
            ok = PQsendQueryParams(conn_, c.kind == Call::Kind::Begin ? "BEGIN" : "COMMIT", 0, nullptr, nullptr,
                                   nullptr, nullptr, 0);
        }
        if (!ok) {
            error = (c.kind == Call::Kind::Statement ? c.name : "transaction") + ": " + Message(conn_);
            break;
        }
        ++sent;
    }
    const bool synced = PQpipelineSync(conn_) == 1;
    std::vector<Result> out;
    out.reserve(calls.size());
    for (size_t k = 0; k < sent; ++k) {
        const PgResult r(PQgetResult(conn_));
        if (!r) {
            if (error.empty()) error = "batch: " + Message(conn_);
            break;
        }
        const auto status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            out.push_back({RowsOf(r.get()), ChangedBy(r.get())});
        } else if (error.empty()) {
            std::string why = PQresultErrorMessage(r.get());
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            const Call& c = calls[k];
            error = (c.kind == Call::Kind::Statement ? c.name : "transaction") + ": " + why;
        }
        // Each statement's results end with a null one.
        while (PGresult* rest = PQgetResult(conn_))
            PQclear(rest);
    }
    if (synced)
        while (PGresult* r = PQgetResult(conn_)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
    // A connection left mid-pipeline is of no further use: the next health check opens it again.
    if (!PQexitPipelineMode(conn_)) lost_ = true;
    if (!error.empty()) throw DbError(error);
    return out;
}

void PgDb::Begin() {
    Execute("BEGIN");
}

void PgDb::Commit() {
    Execute("COMMIT");
}

void PgDb::Rollback() noexcept {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PgDb::Broken() const {
    return lost_ || PQstatus(conn_) != CONNECTION_OK;
}

bool PgDb::Healthy() {
    if (!Broken()) return true;
    lost_ = false;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    Configure();
    try {
        for (const auto& [name, sql] : statements_)
            PrepareOnServer(name, sql);
    } catch (const DbError&) {
        return false;
    }
    return true;
}
