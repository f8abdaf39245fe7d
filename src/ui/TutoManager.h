#pragma once
// The pages of the tutorial pop-up: an upper text and an example board per page, paging arrows,
// a page counter and, on the last page, a play control. The pop-up itself opens and closes
// through the screen flow.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace eng {
class GameObject;
class Image;
class Text;
} // namespace eng

class MenuManager;

class TutoManager : public eng::Component {
public:
    MenuManager* mm = nullptr;
    eng::GameObject* TutoBody = nullptr;
    // Parent of the example boards, one child per page.
    eng::GameObject* GridBody = nullptr;
    // Parent of the upper texts, one child per page.
    eng::GameObject* UpperTextBody = nullptr;
    // The play control of the last page.
    eng::GameObject* PlayBody = nullptr;
    // Paging arrows; a hidden arrow has its image disabled.
    eng::Image* leftArrow = nullptr;
    eng::Image* rightArrow = nullptr;
    eng::Text* pageText = nullptr;
    eng::Text* totalPageText = nullptr;
    std::vector<eng::GameObject*> upperText;
    std::vector<eng::GameObject*> grid;
    std::int32_t step = 0;
    std::int32_t pageNumber = 3;

    // Writes the page total, scales the body and collects the pages.
    void Initialize(float scale);
    // Back to the first page (each time the pop-up opens).
    void Activate();
    // Next page (up true) or previous one; nothing happens past either end.
    void ChangePage(bool up);
    // The last page's play control: closes the pop-up with the play sound.
    void Play();
    // The close control.
    void CloseTuto();

    // Arrows and the page number for the current page.
    void UpdateSwipeDisplay();
    // Shows the current page only.
    void DisplayPage();

    // Index of the last page.
    static constexpr std::int32_t lastPage = 2;
};
