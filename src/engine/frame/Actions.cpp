/*
 * Maps keys to actions by searching one constant table; keys may share an action, and a key
 * without an entry gives None.
 */
#include "engine/frame/Actions.h"

#include <array>

namespace eng {

namespace {
struct KeyAction {
    Key key;
    Action action;
};
// The count must match the entries: a spare slot would be zero-filled and mean MoveLeft.
constexpr std::array<KeyAction, 13> kTable{{
    {Key::Left, Action::MoveLeft},
    {Key::A, Action::MoveLeft},
    {Key::Right, Action::MoveRight},
    {Key::D, Action::MoveRight},
    {Key::Down, Action::MoveDown},
    {Key::S, Action::MoveDown},
    {Key::Up, Action::MoveUp},
    {Key::W, Action::MoveUp},
    {Key::Enter, Action::Press},
    {Key::Space, Action::Press},
    {Key::Escape, Action::Back},
    {Key::Tab, Action::Next},
    {Key::BackTab, Action::Previous},
}};
} // namespace

Action ActionOf(Key k) {
    for (const KeyAction& e : kTable)
        if (e.key == k) return e.action;
    return Action::None;
}

} // namespace eng
