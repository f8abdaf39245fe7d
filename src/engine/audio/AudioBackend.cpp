/*
 * Books channel numbers in a vector of flags: taking one sets its flag, releasing clears it, and
 * the vector never shrinks.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

namespace eng {

int AudioBackend::AcquireChannel() {
    auto it = std::find(used_.begin(), used_.end(), false);
    // Worked out before push_back, which invalidates the iterator; with no flag free it equals the
    // old size, so two taken channels give 2.
    const int channel = static_cast<int>(it - used_.begin());
    if (it == used_.end())
        used_.push_back(true);
    else
        *it = true;
    EnsureChannels(channel + 1);
    return channel;
}

void AudioBackend::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= static_cast<int>(used_.size()) || !used_[static_cast<size_t>(channel)]) return;
    if (IsPlaying(channel)) Stop(channel);
    used_[static_cast<size_t>(channel)] = false;
}

int AudioBackend::channelsInUse() const {
    return static_cast<int>(std::count(used_.begin(), used_.end(), true));
}

} // namespace eng
