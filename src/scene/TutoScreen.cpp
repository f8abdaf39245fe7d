/*
 * Builds the tutorial card and connects it to a TutoManager. The manager is created first because
 * the click handlers capture it by reference, and its fields are filled in as the objects they
 * point to come into being. All pages are built at once, stacked in two parents, one for texts and
 * one for boards. A second set of positions serves the landscape layout, and both top objects are
 * hidden before they are returned.
 */
#include "scene/TutoScreen.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/SceneStyle.h"
#include "scene/TileArt.h"
#include "scene/WideForm.h"
#include "ui/TutoManager.h"

namespace {

// Positions are measured from the card's centre with y upward, so the visible range is -365 to
// 365. The parts are stacked without overlap: the board, for example, covers 117 down to -173,
// between the text ending at 157 and the pager starting at -198.
constexpr eng::Vec2 kCardSize{480.f, 730.f};
constexpr float kCardRadius = 24.f;
constexpr float kTitleY = 305.f;
constexpr float kTextY = 212.f;
constexpr float kBoardY = -28.f;
constexpr float kBoardSide = 290.f;
constexpr float kPagerY = -226.f;
constexpr float kPlayY = -300.f;

// The text is only marked for translation here; the builder passes it through eng::Tr. The sixteen
// values run row by row from the top with 0 for an empty square, and they must illustrate the
// text: the last board is full and has no equal neighbours, as its sentence requires.
struct Page {
    const char* text;
    std::array<int, 16> board;
};

// Short and true to the rules: slide, merge, new tiles and the end of a game.
constexpr std::array<Page, 3> kPages{{
    {eng::TrNoop("Swipe left, right, up or down. Every tile slides as far as it can."),
     {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 2, 0, 0}},
    {eng::TrNoop("Two equal tiles that meet merge into one: 4 and 4 make 8, and the 8 joins your score."),
     {0, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0, 2, 0, 0, 0, 0}},
    {eng::TrNoop("Each move brings a new 2 or 4. The game ends when the board is full and no neighbours match."),
     {2, 8, 2, 4, 4, 16, 32, 8, 2, 64, 128, 16, 4, 8, 2, 4}},
}};

// A paging arrow: only an icon, so hiding its image hides the whole arrow.
eng::Image& PageArrow(eng::GameObject* parent, const std::string& name, const std::string& icon, float x,
                      eng::Button*& button) {
    auto* o = style::Place(eng::CreateObject(name, parent), {x, kPagerY}, {56.f, 56.f});
    auto& img = o->Add<eng::Image>(eng::Sprite::FromIcon(icon), style::color::title, true);
    // The button goes back through the reference parameter because the caller needs both parts:
    // the image for the manager and the button for its click handler.
    button = &o->Add<eng::Button>();
    return img;
}

} // namespace

TutoScreenParts BuildTutoScreen(eng::GameObject* canvas, MenuManager* mm) {
    // The manager has its own object beside the card, so deactivating the card does not deactivate
    // the manager.
    TutoManager& tuto = eng::CreateObject("TutoManager", canvas)->Add<TutoManager>();

    const auto [background, body] =
        style::PopupCard(canvas, "TutoBG", "TutoBody", kCardSize, kCardRadius, style::Hex(0x2B1F16, 0.f), true);
    style::Label(body, "TutoTitle", eng::Tr("How to play"), eng::Font::InterExtraBold, 44.f, style::color::title,
                 {0, kTitleY}, {kCardSize.x - 120.f, 60.f});
    style::IconButton(body, "TutoClose", "close", {kCardSize.x * 0.5f - 50.f, kTitleY}, style::color::button, 52.f)
        .OnClick([&tuto] { tuto.CloseTuto(); });

    auto* texts = style::Place(eng::CreateObject("UpperTextBody", body), {0, kTextY}, {kCardSize.x - 60.f, 110.f});
    auto* boards = style::Place(eng::CreateObject("TutoGridBody", body), {0, kBoardY}, {kBoardSide, kBoardSide});
    // Text and board of a page are added in the same pass, so both parents hold the pages in the
    // same order. They share one position, so only one page can be readable at a time.
    for (size_t i = 0; i < kPages.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        eng::Text& t = style::Label(texts, "TutoText" + n, eng::Tr(kPages[i].text), eng::Font::InterBold, 24.f,
                                    style::color::body, {0, 0}, {kCardSize.x - 60.f, 110.f});
        t.SetWrap(true);
        tileart::ExampleBoard(boards, "TutoBoard" + n, {0, 0}, kBoardSide, kPages[i].board);
    }

    // PageArrow fills both pointers, so the handlers can be attached only after the two calls.
    eng::Button* prev = nullptr;
    eng::Button* next = nullptr;
    tuto.leftArrow = &PageArrow(body, "TutoPrev", "arrow_left", -150.f, prev);
    tuto.rightArrow = &PageArrow(body, "TutoNext", "arrow_right", 150.f, next);
    prev->OnClick([&tuto] { tuto.ChangePage(false); });
    next->OnClick([&tuto] { tuto.ChangePage(true); });
    // Paging on until the last page, where eng::Tr("Let's play") takes over.
    next->SetFocusDefault(true);
    // The number is right-aligned up to -5 and the total left-aligned from 5, so extra digits grow
    // away from the slash between them.
    tuto.pageText = &style::Label(body, "TutoPage", "1", eng::Font::InterExtraBold, 28.f, style::color::title,
                                  {-30.f, kPagerY}, {50.f, 40.f}, eng::HAlign::Right);
    style::Label(body, "TutoPageSlash", "/", eng::Font::InterBold, 28.f, style::color::body, {0, kPagerY},
                 {20.f, 40.f});
    tuto.totalPageText = &style::Label(body, "TutoPageTotal", "3", eng::Font::InterExtraBold, 28.f, style::color::body,
                                       {30.f, kPagerY}, {50.f, 40.f}, eng::HAlign::Left);

    auto* playBody = style::Place(eng::CreateObject("TutoPlayBody", body), {0, kPlayY}, {300.f, 76.f});
    auto& play = style::WideButton(playBody, "TutoPlay", "play", eng::Tr("Let's play"), {0, 0}, 300.f,
                                   style::color::buttonAccent, 76.f);
    play.OnClick([&tuto] { tuto.Play(); });
    play.SetFocusDefault(true);

    // Landscape: the words, the pager and Let's play on the left, the example board larger on the right.
    auto& wide = body->Add<WideForm>();
    // Each part is found by the name it was created with above, so renaming an object means
    // changing its entry here too.
    wide.SetSize({880.f, 540.f});
    wide.Put("TutoTitle", {-200.f, 212.f});
    wide.Put("TutoClose", {388.f, 212.f});
    wide.Put("UpperTextBody", {-210.f, 70.f});
    // The pager keeps its upright spacing, arrows 150 and numbers 30 from the slash, but is
    // centred on -210 under the text.
    constexpr float pagerY = -60.f;
    wide.Put("TutoPrev", {-360.f, pagerY});
    wide.Put("TutoNext", {-60.f, pagerY});
    wide.Put("TutoPage", {-240.f, pagerY});
    wide.Put("TutoPageSlash", {-210.f, pagerY});
    wide.Put("TutoPageTotal", {-180.f, pagerY});
    wide.Put("TutoPlayBody", {-210.f, -170.f});
    // Scaled by 1.35 the board is 391.5 wide and spans about 19 to 411, clear of the text column
    // that ends at 0.
    wide.Put("TutoGridBody", {215.f, -20.f}, {}, 1.35f);

    tuto.mm = mm;
    tuto.TutoBody = body;
    tuto.GridBody = boards;
    tuto.UpperTextBody = texts;
    tuto.PlayBody = playBody;
    // This is the number of pages, not the current one, and it follows the size of kPages.
    tuto.pageNumber = static_cast<int>(kPages.size());

    background->SetActive(false);
    body->SetActive(false);
    return {&tuto, background, body};
}
