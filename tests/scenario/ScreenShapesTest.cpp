// Every screen at the window sizes players have, from a 3:4 tablet to a 21:9 desktop, in every
// language of the game: nothing visible is cut by the window edge (or it covers the window whole),
// nothing comes nearer the edge than the margin, no two controls of the screen in front overlap,
// every text fits its box (a line too long is drawn smaller, never below a size that reads on a
// phone) and a wide window shows the board tall. Read from the scene, through the real "Board"
// scene at each size.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Assets.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "game/HintManager.h"
#include "global/QuorManager.h"
#include "scenario/ScreensFixture.h"
#include "static/Notices.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"

namespace {

using Rect = eng::Engine::PixelRect;

struct Size {
    int w, h;
};

std::string Name(const Size& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// The smallest a shrunk line may be drawn, in units of the 540 x 960 design the cards are laid out
// in: 12 pixels in the 540-wide phone window, 8 dp on a 360 dp phone, the size of the smallest
// captions the game draws anyway.
constexpr float kSmallestReadable = 12.f;

// Words, as opposed to the numbers of the tiles and scores, whose sizes the board sets by their digits.
bool Words(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c));
    });
}

// The faces of the game at each pixel size, to measure texts the way they are drawn.
class Measure {
public:
    Measure() { TTF_Init(); }
    ~Measure() {
        for (auto& [key, font] : fonts_)
            TTF_CloseFont(font);
        TTF_Quit();
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    TTF_Font* At(eng::Font f, int px) {
        TTF_Font*& font = fonts_[{f, px}];
        if (!font) {
            const auto bytes = eng::FontData(f);
            font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px);
        }
        return font;
    }
    // Width of the widest line and the height of all lines, in pixels.
    std::pair<int, int> Lines(eng::Font f, int px, const std::string& text) {
        TTF_Font* font = At(f, px);
        int widest = 0, lines = 0;
        for (std::size_t from = 0;; ++lines) {
            const std::size_t end = text.find('\n', from);
            const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            int w = 0, h = 0;
            if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
            widest = std::max(widest, w);
            if (end == std::string::npos) break;
            from = end + 1;
        }
        return {widest, (lines + 1) * TTF_FontHeight(font)};
    }
    // Height of the text wrapped at wrapPx.
    int WrappedHeight(eng::Font f, int px, const std::string& text, int wrapPx) {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended_Wrapped(At(f, px), text.c_str(), {255, 255, 255, 255}, static_cast<Uint32>(wrapPx));
        const int h = s ? s->h : 0;
        SDL_FreeSurface(s);
        return h;
    }

private:
    std::map<std::pair<eng::Font, int>, TTF_Font*> fonts_;
};

// A full 8x8 board whose score and best have ten digits.
std::string TenDigitBoard() {
    std::string b;
    for (int i = 0; i < 64; ++i)
        b += std::to_string(i % 3 ? 1 << (1 + i % 11) : 0) + "-";
    return b + "2147483647";
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

class Shapes : public ::testing::TestWithParam<std::tuple<Size, const char*>> {
protected:
    [[nodiscard]] static Size Shape() { return std::get<0>(GetParam()); }
    [[nodiscard]] static std::string Language() { return std::get<1>(GetParam()); }

    void SetUp() override {
        const Size s = Shape();
        screens::Options o = screens::Later([] {
            StaticData::state.boardType = 3;
            StaticData::state.savedBoards[3] = TenDigitBoard();
            StaticData::state.bestScore[3] = 2147483647;
        });
        o.width = s.w;
        o.height = s.h;
        o.language = Language();
        game = std::make_unique<screens::Game>(o);
        engine = &game->t->engine;
        game->PastTheLogo();
    }

    // What the player sees of the object: its box, cut by every mask above it (empty: nothing seen).
    [[nodiscard]] Rect Seen(const eng::GameObject& o) const {
        Rect r = engine->WindowRectOf(o);
        for (const eng::GameObject* p = o.parent(); p; p = p->parent())
            if (const auto* m = p->Get<eng::RectMask>(); m && m->enabled()) r = Intersect(r, engine->WindowRectOf(*p));
        return r;
    }

    [[nodiscard]] static bool Visible(const eng::GameObject& o) {
        const auto* g = o.Get<eng::Graphic>();
        if (!g || !g->enabled() || g->color().a < 0.01f) return false;
        if (const auto* t = o.Get<eng::Text>(); t && t->text().empty()) return false;
        for (const eng::GameObject* p = &o; p; p = p->parent())
            if (const auto* cg = p->Get<eng::CanvasGroup>(); cg && cg->enabled() && cg->alpha() < 0.01f) return false;
        return true;
    }

    void Walk(eng::GameObject* o, std::vector<eng::GameObject*>& out) const {
        if (!o->activeSelf() || o->destroyed()) return;
        out.push_back(o);
        for (eng::GameObject* c : o->children())
            Walk(c, out);
    }

    [[nodiscard]] std::vector<eng::GameObject*> Scene() const {
        std::vector<eng::GameObject*> all;
        for (const char* root : {"Canvas", "ConsentDialog"})
            if (eng::GameObject* r = eng::Find(root)) Walk(r, all);
        return all;
    }

    // Every text seen fits its box: a wrapped one in its height, a line in its width, or drawn
    // smaller but no smaller than kSmallestReadable.
    void CheckTexts() {
        const float designPixels = std::min(static_cast<float>(engine->WindowWidth()) / 540.f,
                                            static_cast<float>(engine->WindowHeight()) / 960.f);
        const int smallest = static_cast<int>(std::floor(kSmallestReadable * designPixels));
        for (eng::GameObject* o : Scene()) {
            const auto* t = o->Get<eng::Text>();
            if (!t || !Visible(*o) || !Words(t->text())) continue;
            const Rect r = engine->WindowRectOf(*o);
            const float units = o->rect().Size().y;
            if (r.w <= 0 || r.h <= 0 || units <= 0) continue;
            const int px = static_cast<int>(std::lround(t->fontSize() * static_cast<float>(r.h) / units));
            const std::string what = o->name() + " \"" + t->text() + "\"";
            if (t->wrap()) {
                EXPECT_LE(measure_.WrappedHeight(t->font(), px, t->text(), r.w), r.h + 2)
                    << what << " does not fit its " << r.w << "x" << r.h << " box";
                continue;
            }
            auto [w, h] = measure_.Lines(t->font(), px, t->text());
            int drawn = px;
            if (w > r.w + 1) {
                EXPECT_TRUE(t->shrinkToFit()) << what << " is " << w << " wide in a " << r.w << " box";
                drawn = px * r.w / w;
                EXPECT_GE(drawn, smallest) << what << " would be drawn at " << drawn << " px in a " << r.w
                                           << " box, under the " << smallest << " px that read";
                h = h * drawn / px;
            }
            // A line's box holds the leading above and below the letters, which draws nothing.
            EXPECT_LE(h, r.h * 11 / 10 + 2) << what << " is " << h << " tall in a " << r.h << " box";
        }
    }

    // The checks, on the screen whose root object is named `front`.
    void Check(const std::string& screen, const std::string& front) {
        SCOPED_TRACE(screen + " at " + Name(Shape()) + " in " + Language());
        CheckTexts();
        const int W = engine->WindowWidth(), H = engine->WindowHeight();
        // Portrait keeps 2% of the width clear at every edge; a wide window 2% of its height.
        const int margin = static_cast<int>(0.02f * static_cast<float>(std::min(W, H)));
        for (eng::GameObject* o : Scene()) {
            if (!Visible(*o)) continue;
            const Rect r = Seen(*o);
            if (r.w <= 0 || r.h <= 0) continue;
            const bool covers = r.x <= 0 && r.y <= 0 && r.x + r.w >= W && r.y + r.h >= H;
            if (covers) continue;
            EXPECT_TRUE(r.x >= margin - 1 && r.y >= margin - 1 && r.x + r.w <= W - margin + 1 &&
                        r.y + r.h <= H - margin + 1)
                << o->name() << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h << " is not inside " << W << "x"
                << H << " less " << margin;
        }
        eng::GameObject* root = eng::Find(front);
        ASSERT_NE(root, nullptr) << front << " is not shown";
        std::vector<eng::GameObject*> mine;
        Walk(root, mine);
        std::vector<eng::GameObject*> controls;
        for (eng::GameObject* o : mine) {
            const auto* b = o->Get<eng::Button>();
            const Rect r = Seen(*o);
            if (b && b->enabled() && b->interactable() && r.w > 0 && r.h > 0) controls.push_back(o);
        }
        EXPECT_FALSE(controls.empty());
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t k = i + 1; k < controls.size(); ++k)
                EXPECT_FALSE(Overlap(Seen(*controls[i]), Seen(*controls[k])))
                    << controls[i]->name() << " overlaps " << controls[k]->name();
    }

    // The hint pointing each way: no part of it over a tile, each part inside the window's margin,
    // and its arrowhead large enough to be seen at a glance beside the board.
    void CheckHint(const std::string& board) {
        auto* hints = eng::Find("Hint")->Get<HintManager>();
        const Rect tray = engine->WindowRectOf(*eng::Find("BoardTray"));
        for (int move = 0; move < 4; ++move) {
            SCOPED_TRACE(board + " hint " + HintManager::DirectionName(move) + " at " + Name(Shape()));
            hints->Show(move);
            game->Run(0.05);
            std::vector<eng::GameObject*> all = Scene(), parts, tiles;
            for (eng::GameObject* o : all) {
                if (!Visible(*o)) continue;
                for (const eng::GameObject* p = o; p; p = p->parent())
                    if (p->name() == "HintArrow") {
                        parts.push_back(o);
                        break;
                    }
                if (o->name() == "Tile" || o->name() == "TileStatic") tiles.push_back(o);
            }
            ASSERT_EQ(parts.size(), 2u) << "the hint is not its bar and its arrowhead";
            ASSERT_FALSE(tiles.empty());
            for (eng::GameObject* part : parts)
                for (eng::GameObject* tile : tiles)
                    EXPECT_FALSE(Overlap(engine->WindowRectOf(*part), engine->WindowRectOf(*tile)))
                        << part->name() << " covers a tile";
            const Rect head = engine->WindowRectOf(*parts[1]);
            EXPECT_GE(std::min(head.w, head.h), tray.w / 32) << "the arrowhead is a sliver";
            EXPECT_GE(std::max(head.w, head.h), tray.w / 6) << "the arrowhead is a speck";
        }
        Check(board + " with the hint", "UIContainer");
    }

    void Click(const std::string& name) {
        game->Click(name);
        game->Run(0.6);
    }

    std::unique_ptr<screens::Game> game;
    eng::Engine* engine = nullptr;
    Measure measure_;
};

TEST_P(Shapes, EveryScreenFitsTheWindowWithNoControlOverAnother) {
    Check("start", "StartContainer");
    Click("StartHowToPlay");
    Check("tutorial", "TutoBody");
    Click("TutoClose");
    Click("StartLeaderboard");
    Check("leaderboard", "LeaderboardContainer");
    Click("LeaderboardClose");
    game->Key(eng::Key::Escape);
    game->Run(0.5);
    Check("quit", "QuitBody");
    Click("QuitCancel");

    Click("PlayButton");
    Check("board 8x8", "UIContainer");
    EXPECT_EQ(game->TextOf("ScorePanelValue"), eng::Number(2147483647));
    const Rect tray = engine->WindowRectOf(*eng::Find("BoardTray"));
    // Landscape: the board at (nearly) nine tenths of the height. A square window has no room for that
    // beside the column; it only has to fit.
    if (Shape().w > Shape().h) {
        EXPECT_GE(tray.h, 0.8 * Shape().h) << "the board is not tall";
    }
    // A 3:4 tablet: the board across most of the width.
    if (Shape().w * 4 == Shape().h * 3) {
        EXPECT_GE(tray.w, 0.8 * Shape().w) << "the board is narrow on a tablet";
    }
    CheckHint("board 8x8");
    Click("BoardSettings");
    Check("settings", "SettingsContainer");
    Click("SettingsLanguage");
    Check("languages", "LanguageCard");
    Click("LanguageClose");
    Click("SettingsContinue");
    game->mm().OpenMilestoneScreen();
    game->Run(0.6);
    Check("milestone", "MilestoneScreen");
    Click("MilestoneClose");
    game->mm().OpenLostScreen(false);
    game->Run(0.6);
    Check("game-over", "LostContainer");
    game->mm().OpenRatePopUp();
    game->Run(0.6);
    Check("rate-us", "RateBody");
    game->mm().CloseRatePopUp(false);
    game->Run(0.6);
    Click("LostHome");
    // A notice with a long file name under it.
    Notices::Post(Notices::StoreNotKept("/home/someone/.local/share/tesk/prefs.sqlite3"));
    game->Run(0.3);
    Check("notice", "NoticeBody");
    Click("NoticeClose");
    // The browser's notices of its storage (the page posts them); none of them ends the run.
    for (const Notice& n : {Notices::OpenInAnotherTab(), Notices::StorageRefused(), Notices::StorageBack(),
                            Notices::StorageUnreadable()}) {
        Notices::Post(n);
        game->Run(0.3);
        Check("browser notice \"" + n.title + "\"", "NoticeBody");
        // No detail line under the message: it sits midway between the title and the button.
        const Rect title = engine->WindowRectOf(*eng::Find("NoticeTitle"));
        const Rect text = engine->WindowRectOf(*eng::Find("NoticeText"));
        const Rect button = engine->WindowRectOf(*eng::Find("NoticeClose"));
        EXPECT_NEAR(text.y + text.h / 2.0, (title.y + title.h + button.y) / 2.0, 2.0) << n.title;
        Click("NoticeClose");
    }

    Click("ArrowRight");
    Click("PlayButton");
    Check("board 4x4", "UIContainer");
    CheckHint("board 4x4");
    // As the plugin asks it of a player who has not agreed yet.
    eng::Prefs::DeleteKey(SaveManager::consentKey);
    eng::Find(QuorManager::objectName)->Get<QuorManager>()->ShowGDPRConsent("");
    game->Run(0.2);
    Check("consent", "ConsentDialog");
    // The notice that ends the run, last: its control quits.
    Notices::Post(Notices::FolderInUse("/home/someone/.local/share/tesk/prefs.sqlite3"));
    game->Run(0.3);
    Check("notice that quits", "NoticeBody");
}

// The rectangles of a subtree, one line per object, as the dump gives them.
std::string Rects(const eng::Engine& engine, const eng::GameObject* o, const std::string& indent = "") {
    if (!o->activeSelf()) return {};
    const Rect r = engine.WindowRectOf(*o);
    std::string out = indent + o->name() + " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                      std::to_string(r.w) + "," + std::to_string(r.h) + "\n";
    for (const eng::GameObject* c : o->children())
        out += Rects(engine, c, indent + " ");
    return out;
}

TEST(ShapeSwitch, ResizingAcrossTheSquareSwitchesTheLayoutLiveAndLosesNothing) {
    const std::string board = "2-4-0-0-0-8-0-0-0-0-16-0-0-0-0-2-356";
    screens::Game game(screens::Later([&] {
        StaticData::state.boardType = 0;
        StaticData::state.savedBoards[0] = board;
    }));
    eng::Engine& engine = game.t->engine;
    game.PastTheLogo();
    game.Click("PlayButton");
    game.Run(1);
    // The board screen's controls and panels, and the board's tray (its tiles move with play).
    const auto boardScreen = [&] {
        return Rects(engine, eng::Find("UIContainer")) + Rects(engine, eng::Find("BoardTray")) +
               Rects(engine, eng::Find("BoardTrayShadow"));
    };
    const std::string phone = boardScreen();

    engine.Resize(1280, 720);
    game.Run(0.2);
    const Rect tray = engine.WindowRectOf(*eng::Find("BoardTray"));
    const Rect score = engine.WindowRectOf(*eng::Find("ScorePanel"));
    EXPECT_GE(tray.h, 0.8 * 720);
    EXPECT_LT(tray.x + tray.w, score.x) << "the score panel is not beside the board";
    EXPECT_EQ(game.TextOf("ScorePanelValue"), "356");
    EXPECT_EQ(StaticData::state.savedBoards[0], board);
    // A swipe that starts at the window's edge, far from the board, still moves the tiles.
    game.t->Drag({20, 360}, {200, 0});
    game.Run(0.6);
    EXPECT_NE(StaticData::state.savedBoards[0], board);
    const std::string moved = StaticData::state.savedBoards[0];

    // Back to the phone shape with the settings open: the card takes the phone scale, and the board
    // screen is where it was to the pixel.
    game.Click("BoardSettings");
    game.Run(0.6);
    const Rect wideCard = engine.WindowRectOf(*eng::Find("SettingsBody"));
    EXPECT_GT(wideCard.w, wideCard.h) << "the settings card has not its landscape form";
    engine.Resize(540, 960);
    game.Run(0.2);
    EXPECT_NEAR(game.Scale(eng::Find("SettingsBody")), 0.8995503f, 1e-4f);
    const Rect phoneCard = engine.WindowRectOf(*eng::Find("SettingsBody"));
    EXPECT_LT(phoneCard.w, phoneCard.h) << "the settings card kept its landscape form";
    game.Click("SettingsContinue");
    game.Run(0.6);
    EXPECT_EQ(boardScreen(), phone);
    EXPECT_EQ(StaticData::state.savedBoards[0], moved);
}

// The back key over every pop-up and card: it closes the one in front as its own close or "not now"
// would, the screen behind stays, and no card is left over a screen it does not belong to.
struct BackCase {
    const char* name;
    const char* board;                        // the saved 4x4 board ("" none)
    std::function<void(screens::Game&)> open; // from the start screen, past its logo
    const char* front;                        // what must be shown before the key
    std::vector<const char*> after;           // shown after it
    std::vector<const char*> gone;            // not shown after it
};

// 4x4, full but for the top-left square: a swipe to the left ends the game.
constexpr const char* kLosingBoard = "2-4-2-4-4-2-4-2-2-4-2-64-0-8-16-32-1000";

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKey : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackKey, ClosesWhatIsInFrontAndNothingBehindIt) {
    const BackCase& c = GetParam();
    screens::Game game(screens::Later([&] {
        StaticData::state.boardType = 0;
        StaticData::state.savedBoards[0] = c.board;
        StaticData::state.losses = 6; // the next loss asks for a rating
    }));
    game.PastTheLogo();
    c.open(game);
    game.Run(1.0);
    ASSERT_TRUE(game.Shown(c.front)) << c.front << " did not open";
    const Screen scene = StaticData::state.screen;
    game.Key(eng::Key::Escape);
    game.Run(1.0);
    EXPECT_FALSE(game.Shown(c.front)) << "the back key left " << c.front << " open";
    for (const char* o : c.after)
        EXPECT_TRUE(game.Shown(o)) << o << " is not in front after the back key";
    for (const char* o : c.gone)
        EXPECT_FALSE(game.Shown(o)) << o << " is shown after the back key";
    EXPECT_FALSE(game.Shown("QuitBody")) << "the back key reached the screen behind";
    // Only the game-over screen's own way back leaves the board.
    EXPECT_EQ(StaticData::state.screen, std::string(c.front) == "LostContainer" ? Screen::Start : scene);
}

const auto play = [](screens::Game& g) {
    g.Click("PlayButton");
    g.Run(1.0);
};
const auto lose = [](screens::Game& g) {
    play(g);
    g.Key(eng::Key::Left);
    g.Run(1.5); // the game-over screen, then the rate-us pop-up over it
};

INSTANTIATE_TEST_SUITE_P(
    Cards, BackKey,
    ::testing::Values(
        BackCase{"Quit", "", [](screens::Game& g) { g.Key(eng::Key::Escape); }, "QuitBody", {"StartContainer"}, {}},
        BackCase{"Tutorial", "", [](screens::Game& g) { g.Click("StartHowToPlay"); }, "TutoBG", {"StartContainer"}, {}},
        BackCase{"Leaderboard",
                 "",
                 [](screens::Game& g) { g.Click("StartLeaderboard"); },
                 "LeaderboardContainer",
                 {"StartContainer"},
                 {}},
        BackCase{"SettingsOverStart",
                 "",
                 [](screens::Game& g) { g.Click("StartSettings"); },
                 "SettingsContainer",
                 {"StartContainer"},
                 {}},
        BackCase{"SettingsOverBoard",
                 "",
                 [](screens::Game& g) {
                     play(g);
                     g.Click("BoardSettings");
                 },
                 "SettingsContainer",
                 {"UIContainer"},
                 {"StartContainer"}},
        BackCase{"TutorialOverSettings",
                 "",
                 [](screens::Game& g) {
                     play(g);
                     g.Click("BoardSettings");
                     g.Run(0.6);
                     g.Click("SettingsHowToPlay");
                 },
                 "TutoBG",
                 {"SettingsContainer"},
                 {"StartContainer"}},
        BackCase{"Milestone",
                 "",
                 [](screens::Game& g) {
                     play(g);
                     g.mm().OpenMilestoneScreen();
                 },
                 "MilestoneScreen",
                 {"UIContainer"},
                 {"StartContainer"}},
        BackCase{"RateUsOverGameOver", kLosingBoard, lose, "RateBG", {"LostContainer"}, {"StartContainer"}},
        BackCase{"GameOver",
                 kLosingBoard,
                 [](screens::Game& g) {
                     lose(g);
                     g.mm().CloseRatePopUp(false);
                 },
                 "LostContainer",
                 {"StartContainer"},
                 {"RateBG"}}),
    [](const ::testing::TestParamInfo<BackCase>& i) { return std::string(i.param.name); });

TEST(BackKey, OnTheWelcomeItPlaysAsJustPlayWould) {
    screens::Game game; // a first start ever
    game.Run(1.5);
    ASSERT_TRUE(game.Shown("WelcomeBG"));
    game.Key(eng::Key::Escape);
    game.Run(1.0);
    EXPECT_FALSE(game.Shown("WelcomeBG"));
    EXPECT_FALSE(game.Shown("QuitBody"));
    EXPECT_FALSE(game.Shown("TutoBG"));
    EXPECT_TRUE(game.Shown("StartContainer"));
}

// The first Tab, arrow or pad press shows the ring around the control the focus is on; only the
// next one moves it.
TEST(FirstFocusKey, ShowsTheRingAroundTheFocusAndTheNextKeyMovesIt) {
    const eng::Key keys[] = {eng::Key::Tab, eng::Key::Right, eng::Key::Down,
                             eng::KeyOfPadButton(eng::PadButton::RightShoulder)};
    for (const eng::Key k : keys) {
        SCOPED_TRACE(static_cast<int>(k));
        screens::Game game(screens::Later());
        game.PastTheLogo();
        const auto focused = [] { return eng::Focus::Current() ? eng::Focus::Current()->name() : "-"; };
        ASSERT_EQ(focused(), "PlayButton");
        game.Key(k);
        EXPECT_TRUE(eng::Focus::RingShown());
        EXPECT_EQ(focused(), "PlayButton");
        const eng::GameObject* ring = eng::Find("FocusRing");
        ASSERT_NE(ring, nullptr);
        const Rect around = game.t->engine.WindowRectOf(*ring);
        const Rect button = game.t->engine.WindowRectOf(*eng::Find("PlayButton"));
        EXPECT_TRUE(around.x <= button.x && around.y <= button.y && around.x + around.w >= button.x + button.w &&
                    around.y + around.h >= button.y + button.h)
            << "the ring is not around PlayButton";
        game.Key(k);
        EXPECT_NE(focused(), "PlayButton");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Shapes,
                         ::testing::Combine(::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{1080, 2400},
                                                              Size{1440, 3200}, Size{480, 1000}, Size{768, 1024},
                                                              Size{800, 800}, Size{800, 840}, Size{1280, 720},
                                                              Size{1920, 1080}, Size{2560, 1080}),
                                            ::testing::Values("en", "fr", "de", "es", "it", "nl", "pt", "pl", "el",
                                                              "hu", "bg", "ro", "cs", "sh")),
                         [](const ::testing::TestParamInfo<std::tuple<Size, const char*>>& i) {
                             return Name(std::get<0>(i.param)) + "_" + std::get<1>(i.param);
                         });

} // namespace
