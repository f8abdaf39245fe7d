#include "ServiceClient.h"

#include <stdexcept>

#include <httplib.h>

ServiceClient::ServiceClient(int port, int timeoutSeconds)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    client_->set_read_timeout(timeoutSeconds);
    client_->set_write_timeout(timeoutSeconds);
    client_->set_connection_timeout(timeoutSeconds);
}

ServiceClient::~ServiceClient() = default;
// Defaulted here and not in the header, where httplib::Client is only declared and unique_ptr
// could not delete it.
ServiceClient::ServiceClient(ServiceClient&&) noexcept = default;
ServiceClient& ServiceClient::operator=(ServiceClient&&) noexcept = default;

ServiceClient::Answer ServiceClient::Send(const std::string& method, const std::string& path, const std::string& body,
                                          const std::string& token, const std::string& contentType) {
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.body = body;
    if (!token.empty()) req.set_header("Authorization", "Bearer " + token);
    if (!contentType.empty()) req.set_header("Content-Type", contentType);
    // Send hands httplib a raw request, so the length is set by hand; an empty body goes out as 0.
    if (method == "POST" || method == "PUT") req.set_header("Content-Length", std::to_string(body.size()));
    Answer a;
    const auto res = client_->send(req);
    if (!res) return a;
    a.status = res->status;
    // With exceptions off, a body that is no JSON becomes a discarded value, for which is_object()
    // is false.
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    a.retryAfter = res->get_header_value("Retry-After");
    return a;
}

ServiceClient::Answer ServiceClient::Post(const std::string& path, const nlohmann::json& body,
                                          const std::string& token) {
    return Send("POST", path, body.dump(), token);
}

ServiceClient::Answer ServiceClient::Get(const std::string& path) {
    // The empty content type keeps that header off a request without a body.
    return Send("GET", path, "", "", "");
}

ServiceClient::Player ServiceClient::NewPlayer() {
    const Answer a = Post("/v1/players", nlohmann::json::object());
    if (a.status != 201) throw std::runtime_error("no new player: " + std::to_string(a.status) + " " + a.body.dump());
    return {a.body.at("player").get<std::string>(), a.body.at("token").get<std::string>()};
}

std::vector<nlohmann::json> ServiceClient::Tickets(const Player& p, int type, int count) {
    const Answer a = Post("/v1/tickets", {{"type", type}, {"count", count}}, p.token);
    if (a.status != 201) throw std::runtime_error("no tickets: " + std::to_string(a.status) + " " + a.body.dump());
    return a.body.at("tickets").get<std::vector<nlohmann::json>>();
}

ServiceClient::Answer ServiceClient::Submit(const Player& p, const nlohmann::json& ticket,
                                            const nlohmann::json& record) {
    return Post("/v1/games", {{"ticket", ticket}, {"record", record}}, p.token);
}
