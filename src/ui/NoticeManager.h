#pragma once
// The notice card over every screen: shows the notices waiting (see static/Notices.h) one at a
// time, each until the player closes it. Post a notice with Notices::Post; the card needs nothing
// else from its caller.

#include "engine/core/Component.h"

namespace eng {
class GameObject;
class Text;
} // namespace eng

class NoticeManager : public eng::Component {
public:
    eng::GameObject* NoticeBG = nullptr;   // shades the screen and catches every touch while open
    eng::GameObject* NoticeBody = nullptr; // the card
    eng::Text* title = nullptr;
    eng::GameObject* words = nullptr; // holds the message and its detail line, filling the card
    eng::Text* text = nullptr;
    eng::Text* detail = nullptr;
    eng::Text* button = nullptr;

    // Opens the card on the oldest waiting notice when none is open.
    void Update() override;
    // Closes the open notice: the next one waiting comes, or the game quits when this one says so.
    void Close();
    // True while a notice is on screen.
    [[nodiscard]] bool IsOpen() const;
    // The card takes the scale of the other pop-ups.
    void SetScale(float scale);

private:
    // Sets the message midway between the title and the button when the notice has no detail line
    // (the card's form may change while it is open, so this runs every frame it is).
    void PlaceWords();

    bool quitOnClose_ = false;
};
