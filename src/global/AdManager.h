#pragma once
// The interstitial front the screens call: forwards both kinds of request to the publisher bridge.
// One instance lives for the whole process; later copies remove themselves.

#include "engine/core/Component.h"

class AdManager : public eng::Component {
public:
    static inline AdManager* instance = nullptr;

    AdManager() = default;
    ~AdManager() override;

    // Keep-first single instance, kept across scene loads.
    void Awake() override;
    // The interstitial for entering the first board of the process.
    void ShowStartInterstitial();
    // The interstitial at the end of a game and on leaving the board; capping changes nothing.
    void ShowEndGameInterstitial(bool capping);
};
