#pragma once
// Builder of the notice card: a shade over the whole screen that catches every touch, and a card
// with a title, a body, a detail line and one control; hidden until a notice comes.

namespace eng {
class GameObject;
}

class NoticeManager;

// Builds the notice card under canvas (last, so it lies over every screen) and returns its manager.
NoticeManager* BuildNoticeCard(eng::GameObject* canvas);
