#include "PgDb.h"

#include <cstdlib>
#include <memory>

#include <libpq-fe.h>

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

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
    // Notices (a table that already exists) are not the server's business to print.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgDb::~PgDb() {
    PQfinish(conn_);
}

void PgDb::Execute(const std::string& script) {
    const Result r(PQexec(conn_, script.c_str()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError("PostgreSQL: " + Message(conn_));
}

void PgDb::PrepareOnServer(const std::string& name, const std::string& sql) {
    const Result r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw DbError("cannot prepare " + name + ": " + Message(conn_));
}

void PgDb::Prepare(const std::string& name, const std::string& sql) {
    PrepareOnServer(name, sql);
    statements_[name] = sql;
}

std::vector<Db::Row> PgDb::Run(const std::string& name, const std::vector<Value>& params) {
    std::vector<std::string> texts;
    texts.reserve(params.size());
    for (const Value& v : params)
        texts.push_back(std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                                : std::get<std::string>(v));
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& t : texts)
        values.push_back(t.c_str());
    const Result r(
        PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError(name + ": " + Message(conn_));
    const char* tuples = PQcmdTuples(r.get());
    changed_ = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
    std::vector<Row> rows;
    const int count = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Row row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r.get(), i, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(
                    std::string(PQgetvalue(r.get(), i, c), static_cast<size_t>(PQgetlength(r.get(), i, c))));
        }
        rows.push_back(std::move(row));
    }
    return rows;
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
    return PQstatus(conn_) != CONNECTION_OK;
}

bool PgDb::Healthy() {
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) return false;
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
        for (const auto& [name, sql] : statements_)
            PrepareOnServer(name, sql);
    } catch (const DbError&) {
        return false;
    }
    return true;
}
