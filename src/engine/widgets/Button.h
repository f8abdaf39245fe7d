#pragma once
// A click is a press and a release on the same enabled, interactable button.

#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Button : public Component {
public:
    // Adds a click action; actions run in the order they were added.
    void OnClick(std::function<void()> action) { actions_.push_back(std::move(action)); }
    [[nodiscard]] int actionCount() const { return static_cast<int>(actions_.size()); }
    [[nodiscard]] bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Pressed look: the object's scale dips slightly while held (set false to keep it still).
    void SetPressFeedback(bool on) { pressFeedback_ = on; }
    [[nodiscard]] bool pressed() const { return pressed_; }
    // The screen's main action: the keyboard focus lands here when the screen comes to the front.
    void SetFocusDefault(bool on) { focusDefault_ = on; }
    [[nodiscard]] bool focusDefault() const { return focusDefault_; }

    // Runs the actions as a click would (used by the event system).
    void Click();

    [[nodiscard]] bool WantsPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    std::vector<std::function<void()>> actions_;
    bool interactable_ = true;
    bool pressFeedback_ = true;
    bool pressed_ = false;
    bool focusDefault_ = false;
};

} // namespace eng
