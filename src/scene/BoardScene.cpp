#include "scene/BoardScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/frame/FocusRing.h"
#include "engine/platform/Catalog.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "game/CellStaticManager.h"
#include "game/CellToMoveManager.h"
#include "game/GameManager.h"
#include "game/GridManager.h"
#include "game/HintManager.h"
#include "game/TouchBoardManager.h"
#include "global/AdManager.h"
#include "global/AudioAssets.h"
#include "global/OnlineLink.h"
#include "global/PublisherPluginStandIn.h"
#include "global/QuorManager.h"
#include "scene/ConsentDialog.h"
#include "scene/LeaderboardScreen.h"
#include "scene/LostScreen.h"
#include "scene/MilestoneScreen.h"
#include "scene/NoticeCard.h"
#include "scene/QuitPopup.h"
#include "scene/RatePopup.h"
#include "scene/SceneStyle.h"
#include "scene/ScreenLayout.h"
#include "scene/SettingsScreen.h"
#include "scene/StartScreen.h"
#include "scene/TutoScreen.h"
#include "scene/WelcomePopup.h"
#include "static/LanguageChoice.h"
#include "ui/MenuManager.h"
#include "ui/StartManager.h"

namespace {

// Layout of the board screen, in design units from the centre of the layout.
constexpr float kHeaderY = 360.f;
constexpr float kControlsY = 258.f;
constexpr float kHintY = -395.f;
constexpr float kEdge = 256.f; // half the width of the board's tray: the column everything aligns to
constexpr eng::Vec2 kScorePanelSize{140.f, 80.f};
// The hint's bar fills the tray's margin beside the tiles; its arrowhead keeps to the room between
// the tray and the controls or the window's margin.
// Every board type keeps at least 4 units of tray beside its outer tiles.
constexpr float kHintBarInside = 3.f;
constexpr float kHintBarWidth = 5.f;
constexpr float kHintBarLength = 440.f;
constexpr float kHintHeadGap = 2.f;
constexpr eng::Vec2 kHintHeadSize{18.f, 96.f};
// A number takes its board's size for its length, drawn a little inside its tile, and may use the
// tile's width up to a fixed inner margin (about a unit on 8x8, 4 on 4x4); only a number wider than
// that is drawn smaller, just enough to fit.
constexpr float kNumberScale = 0.88f;
constexpr float kNumberRoom = 6.f; // added to the number's box, in its own units

// Corner radius of a square of the current board type: about a twelfth of its side.
float SquareRadius(const GridManager& grid) {
    return GridManager::cellSize[static_cast<size_t>(grid.boardType.Index())] * 0.085f;
}

// One tile (the view that moves, or its static copy): a rounded face with the value on it.
template <class View> eng::GameObject* MakeTile(const std::string& name, eng::GameObject* square, float radius) {
    auto* tile = style::Fill(eng::CreateObject(name, square));
    tile->Add<eng::Image>(eng::Sprite::Rounded(radius), style::Hex(0xEFE5DA));
    tile->Add<View>();
    auto* number = style::Fill(eng::CreateObject("Number", tile));
    number->rect().SetLocalScale({kNumberScale, kNumberScale, 1.f});
    number->rect().SetSizeDelta({kNumberRoom, kNumberRoom});
    number->Add<eng::Text>("2", eng::Font::InterExtraBold, 60.f, style::Hex(0x614B4B)).SetShrinkToFit(true);
    return tile;
}

// A score panel: a small-caps label over the value.
eng::Text* ScorePanel(eng::GameObject* parent, const std::string& name, const std::string& label, float x) {
    auto* panel = style::Panel(parent, name, {x, kHeaderY}, kScorePanelSize, style::color::panel);
    style::Label(panel, name + "Label", label, eng::Font::InterBold, 15.f, style::color::panelLabel, {0, 22},
                 {kScorePanelSize.x, 20});
    // The number never reaches the panel's edges: the longest ones are drawn smaller.
    eng::Text& value = style::Label(panel, name + "Value", "0", eng::Font::InterExtraBold, 38.f,
                                    style::color::panelValue, {0, -10}, {kScorePanelSize.x - 20, 46});
    value.SetShrinkToFit(true);
    return &value;
}

} // namespace

eng::Curve BoardScene::GlideCurve() {
    // Leaves fast and lands softly; the slope never turns negative, so a tile never overshoots.
    return eng::Curve{{0.f, 0.f, 0.f, 2.4f}, {1.f, 1.f, 0.f, 0.f}};
}

eng::Curve BoardScene::BounceCurve() {
    return eng::Curve{{0.f, 0.f, 0.f, 1.1f}, {0.4f, 0.15f, 0.f, 0.f}, {1.f, 0.f, -0.1f, 0.f}};
}

void BoardScene::Build() {
    // Every text below is built in the language the game speaks now.
    LanguageChoice::Apply();
    BoardSceneParts parts;
    BuildScreenFlow(parts);
    // The audio services wake after the screen flow: the music reads the switches it loads.
    AudioAssets::CreateSoundManager();
    AudioAssets::CreateMusicManager();
    // The online leaderboard reads its switch from the store the screen flow has loaded.
    eng::CreateObject("OnlineLink")->Add<OnlineLink>();
    // The publisher services, kept across loads: a reload's copies remove themselves in their wake.
    PublisherPluginStandIn::RegisterWithCurrentBridge();
    eng::CreateObject("AdManager")->Add<AdManager>();
    eng::CreateObject(QuorManager::objectName)->Add<QuorManager>().GDPRcanvasTemplate = BuildConsentDialog;
    BuildCanvas(parts);
    BuildBoardScreen(parts);
    // The screens over the board come here, each from its own builder, in their wake order.
    // The game-over and milestone screens lie under the start screen: the back key opens the start
    // screen over whatever covers the board.
    const LostScreenParts lost = BuildLostScreen(parts.canvas, parts.menu);
    parts.menu->lm = lost.manager;
    parts.menu->LostContainer = lost.container;
    parts.menu->mim = BuildMilestoneScreen(parts.canvas, parts.menu).manager;
    const StartScreenParts start = BuildStartScreen(parts.canvas, parts.menu);
    parts.menu->stm = start.manager;
    parts.menu->StartContainer = start.container;
    const SettingsScreenParts settings = BuildSettingsScreen(parts.canvas, parts.menu, parts.game);
    parts.menu->sm = settings.manager;
    parts.menu->SettingsContainer = settings.container;
    parts.menu->lbm = BuildLeaderboardScreen(parts.canvas, parts.menu).manager;
    // The pop-ups lie over every screen, the quit confirmation over the other pop-ups.
    const WelcomePopupParts welcome = BuildWelcomePopup(parts.canvas, parts.menu);
    parts.menu->WelcomeBG = welcome.background;
    parts.menu->WelcomeBody = welcome.body;
    const TutoScreenParts tuto = BuildTutoScreen(parts.canvas, parts.menu);
    parts.menu->tm = tuto.manager;
    parts.menu->TutoBG = tuto.background;
    parts.menu->TutoBody = tuto.body;
    // Fills the pop-up's body when the pop-ups have made it already, and makes it otherwise.
    const RatePopupParts rate = BuildRatePopup(parts.canvas, parts.menu);
    parts.menu->rm = rate.manager;
    parts.menu->RateBG = rate.background;
    parts.menu->RateBody = rate.body;
    const QuitPopupParts quit = BuildQuitPopup(parts.canvas, parts.menu);
    parts.menu->QuitBG = quit.background;
    parts.menu->QuitBody = quit.body;
    BuildCover(parts);
    // The notice card lies over the cover too: nothing may hide what it has to say.
    parts.menu->nm = BuildNoticeCard(parts.canvas);
    // Every screen exists now: the layout reads their phone positions and places them for the window.
    auto layout = std::make_shared<ScreenLayout>(parts.uiContainer, parts.boardContainer,
                                                 start.manager->StartBody->FindChild("StartPieces"), parts.canvas);
    parts.game->arrange = [layout](eng::Vec2 canvas, float heightScale) {
        return layout->Arrange(canvas, heightScale);
    };
    // Last, so it is drawn over every screen and pop-up.
    eng::CreateObject("FocusRing")->Add<eng::FocusRing>(style::color::focusRing);
}

void BoardScene::BuildScreenFlow(BoardSceneParts& parts) {
    parts.menu = &eng::CreateObject("MenuManager")->Add<MenuManager>();
    parts.menu->ac1 = eng::Curve::EaseInOut();
    parts.menu->ac2 = eng::Curve::EaseInOut();
}

void BoardScene::BuildCanvas(BoardSceneParts& parts) {
    eng::Engine::Current().SetClearColor(style::color::background);
    // Half the root canvas, shown at twice the size: the screens are laid out 540 units wide,
    // which is what the board's tables and the screen scale are made for.
    parts.canvas = eng::CreateObject("Canvas");
    parts.canvas->rect().SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
    parts.canvas->rect().SetSizeDelta({0, 0});
    parts.canvas->rect().SetLocalScale({2.f, 2.f, 1.f});
}

void BoardScene::BuildBoardScreen(BoardSceneParts& parts) {
    eng::GameObject* canvas = parts.canvas;

    auto* controller = eng::CreateObject("GameManager", canvas);
    controller->SetTag("GameController");
    GameManager& game = controller->Add<GameManager>();
    parts.game = &game;

    // Touches anywhere outside the controls swipe the board.
    auto* touchArea = style::Fill(eng::CreateObject("BoardTouchArea", canvas));
    touchArea->Add<eng::Image>(eng::Sprite::Plain(), style::Hex(0xFFFFFF, 0.f), true);
    TouchBoardManager& touch = touchArea->Add<TouchBoardManager>();

    // The board.
    auto* board = style::Place(eng::CreateObject("BoardContainer", canvas), {0, 0}, {designWidth, 960});
    style::Panel(board, "BoardTray", {0, boardY}, {traySize, traySize}, style::color::board, 16.f);
    auto* gridObject = style::Place(eng::CreateObject("Grid", board), {0, boardY}, {traySize, traySize});
    style::Fill(eng::CreateObject("CellBackgrounds", gridObject));
    style::Fill(eng::CreateObject("Cells", gridObject));
    GridManager& grid = gridObject->Add<GridManager>();
    grid.CellTemplate = [&grid](eng::GameObject* parent) {
        const float radius = SquareRadius(grid);
        auto* square = eng::CreateObject("Cell", parent);
        MakeTile<CellToMoveManager>("Tile", square, radius);
        MakeTile<CellStaticManager>("TileStatic", square, radius);
        return square;
    };
    grid.CellBGTemplate = [&grid](eng::GameObject* parent) {
        auto* bg = eng::CreateObject("CellBG", parent);
        bg->Add<eng::Image>(eng::Sprite::Rounded(SquareRadius(grid)), style::color::emptySquare);
        return bg;
    };
    auto* flash = style::Place(eng::CreateObject("Flash", board), {0, boardY}, {traySize, traySize});
    auto& flashImage = flash->Add<eng::Image>(eng::Sprite::Rounded(16.f), style::color::flash);
    flashImage.SetEnabled(false);
    // The hint: the tray's edge on the side the tiles should go lights up, with an arrowhead just
    // outside it, so no tile is ever covered. One side is built for each direction; the hint shows
    // the one it points to.
    auto* arrow = style::Place(eng::CreateObject("HintArrow", board), {0, boardY}, {traySize, traySize});
    struct Side {
        const char* name;
        const char* icon;
        eng::Vec2 out; // the way the side faces
    };
    static constexpr Side kSides[] = {{"Left", "hint_edge_left", {-1, 0}},
                                      {"Right", "hint_edge_right", {1, 0}},
                                      {"Down", "hint_edge_down", {0, -1}},
                                      {"Up", "hint_edge_up", {0, 1}}};
    for (const Side& side : kSides) {
        const eng::Vec2 out = side.out;
        const eng::Vec2 along{out.y, out.x};
        const auto box = [&](float depth, float length) {
            return eng::Vec2{std::abs(out.x) * depth + std::abs(along.x) * length,
                             std::abs(out.y) * depth + std::abs(along.y) * length};
        };
        const std::string name = std::string("HintArrow") + side.name;
        auto* holder = style::Fill(eng::CreateObject(name, arrow));
        const float edge = traySize * 0.5f - kHintBarInside;
        style::Place(eng::CreateObject(name + "Bar", holder), out * (edge + kHintBarWidth * 0.5f),
                     box(kHintBarWidth, kHintBarLength))
            ->Add<eng::Image>(eng::Sprite::Rounded(kHintBarWidth * 0.5f), style::color::buttonAccent);
        style::Place(eng::CreateObject(name + "Head", holder),
                     out * (edge + kHintBarWidth + kHintHeadGap + kHintHeadSize.x * 0.5f),
                     box(kHintHeadSize.x, kHintHeadSize.y))
            ->Add<eng::Image>(eng::Sprite::FromIcon(side.icon), style::color::buttonAccent);
    }
    arrow->SetActive(false);

    // Everything else on the board screen.
    auto* ui = style::Place(eng::CreateObject("UIContainer", canvas), {0, 0}, {designWidth, 960});
    style::Label(ui, "BoardTitle", "Tesk", eng::Font::InterExtraBold, 76.f, style::color::title,
                 {-kEdge + 110.f, kHeaderY + 2.f}, {220.f, 90.f}, eng::HAlign::Left);
    const float bestX = kEdge - kScorePanelSize.x * 0.5f;
    const float scoreX = bestX - kScorePanelSize.x - 10.f;
    eng::Text* scoreText = ScorePanel(ui, "ScorePanel", eng::Tr("SCORE"), scoreX);
    eng::Text* bestText = ScorePanel(ui, "BestPanel", eng::Tr("BEST"), bestX);

    const float step = style::metric::buttonSize + style::metric::gap;
    const float lastX = kEdge - style::metric::buttonSize * 0.5f;
    // New Game fills the row up to the four round controls.
    const float newGameWidth = 2 * kEdge - 4 * step;
    // The board's controls act only with the board in front: a screen over it that lets touches
    // through for a moment (the game-over screen while its picture is shared) must not let them
    // restart or leave the game underneath.
    MenuManager* menu = parts.menu;
    const auto inFront = [menu] { return !menu || menu->BoardInFront(); };
    // With the board in front the arrows and WASD are its moves, not the keyboard focus's.
    eng::Focus::SetArrowsBelongToGame(inFront);
    style::WideButton(ui, "BoardNewGame", "restart", eng::Tr("New Game"), {-kEdge + newGameWidth * 0.5f, kControlsY},
                      newGameWidth)
        .OnClick([&game, inFront] {
            if (inFront()) game.NewGame();
        });
    auto* hint = eng::CreateObject("Hint", canvas);
    HintManager& hints = hint->Add<HintManager>();
    style::IconButton(ui, "HintButton", "hint", {lastX - 3 * step, kControlsY}).OnClick([&hints, inFront] {
        if (inFront()) hints.ShowHint();
    });
    style::IconButton(ui, "BoardBackground", "background", {lastX - 2 * step, kControlsY}).OnClick([&game] {
        game.TestBG();
    });
    style::IconButton(ui, "BoardHome", "home", {lastX - step, kControlsY}).OnClick([&game, inFront] {
        if (inFront()) game.OpenStartScreen();
    });
    style::IconButton(ui, "BoardSettings", "settings", {lastX, kControlsY}).OnClick([&game, inFront] {
        if (inFront()) game.OpenSettingsScreen();
    });
    style::Label(ui, "BoardHint", eng::Tr("Swipe to slide every tile. Equal tiles merge."), eng::Font::InterRegular,
                 19.f, style::color::body, {0, kHintY}, {2 * kEdge, 30.f});

    // References.
    game.cs = canvas;
    game.mm = parts.menu;
    game.gm = &grid;
    game.BoardContainer = board;
    game.UIContainer = ui;
    game.ac = GlideCurve();
    game.bounce = BounceCurve();
    game.scoreText = scoreText;
    game.bestScoreText = bestText;
    game.flashImg = &flashImage;
    touch.gm = &game;
    hints.gm = &game;
    hints.HintArrow = arrow;
    hints.answerEveryFrame = eng::Engine::Current().config().headless;
    parts.menu->gm = &game;
    parts.boardContainer = board;
    parts.uiContainer = ui;
}

void BoardScene::BuildCover(BoardSceneParts& parts) {
    auto* cover = style::Fill(eng::CreateObject("MenuBG", parts.canvas));
    cover->Add<eng::Image>(eng::Sprite::Plain(), style::color::cover, true);
    parts.menu->MenuBG = cover;
}
