#pragma once
// The consent dialog's template: a full-screen dimmer that takes every touch, and a panel with, in
// hierarchy order, five texts (title, body, terms, privacy, accept) and three buttons
// (ConsentTerms, ConsentPrivacy, ConsentAccept). QuorManager fills the texts and binds the buttons.

namespace eng {
class GameObject;
}

// Builds a fresh dialog under parent (nullptr: top level of the current scene) and returns its root.
eng::GameObject* BuildConsentDialog(eng::GameObject* parent);
