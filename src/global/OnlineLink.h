#pragma once
// The scene's hold on the online leaderboard: one per process, kept across loads. It starts the
// online service when a service is named (the command line's --server or TESK_SERVER, else the
// URL the player turned on in the settings) and hands the service's answers to the game each frame.
// Without a URL it does nothing and nothing leaves the machine.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

class OnlineService;

class OnlineLink : public eng::Component {
public:
    static inline OnlineLink* instance = nullptr;

    OnlineLink();
    ~OnlineLink() override;
    // Single-instance set-up; starts the service once the store has been read.
    void Awake() override;
    // Takes the service's answers in.
    void Update() override;

    // Turns the online leaderboard on at url (empty: off), as the settings switch does; false when
    // url is not a service address.
    bool SetServer(const std::string& url);
    // The URL in use, empty while offline.
    [[nodiscard]] std::string Server() const;

private:
    void StartService(const std::string& url);
    std::unique_ptr<OnlineService> service_;
    // Services turned off while their worker may still be in a call: let go at the end, so that
    // the switch never waits for the network.
    std::vector<std::unique_ptr<OnlineService>> retired_;
};
