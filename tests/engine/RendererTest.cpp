// Pixel checks on the offscreen renderer: a 540 x 960 headless engine, so one canvas unit is half
// a pixel and canvas (x, y) lands on pixel (x / 2, 960 - y / 2).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/Text.h"
#include "support/Shapes.h"
#include "support/TestEngine.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Rgba8;
using eng::Sprite;
using eng::Vec2;
using test::Block;
using test::Place;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Rgba8 kBlack{0, 0, 0, 255};

class RendererTest : public ::testing::Test {
protected:
    // Builds the scene on a black background and draws one frame.
    void Draw(const std::function<void()>& build) {
        t.engine.SetClearColor({0, 0, 0, 1});
        t.Load(build);
        Redraw();
    }
    void Redraw() {
        eng::Engine::MarkDirty();
        t.Frames(1);
        ASSERT_TRUE(t.engine.renderer().ReadPixels(pixels, w, h));
    }
    [[nodiscard]] Rgba8 At(Vec2 canvas) const {
        const Vec2 p = t.engine.CanvasToWindow(canvas);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= w || y >= h) return {};
        return pixels[static_cast<size_t>(y * w + x)];
    }
    // Pixels differing from black inside the canvas box [x0, x1) x [y0, y1).
    [[nodiscard]] int Lit(float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (float y = y0; y < y1; y += 2)
            for (float x = x0; x < x1; x += 2)
                if (At({x, y}) != kBlack) ++n;
        return n;
    }

    test::TestEngine t;
    std::vector<Rgba8> pixels;
    int w = 0, h = 0;
};

bool Near(Rgba8 a, Rgba8 b, int tol = 3) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST_F(RendererTest, PlainRectFillsItsRectangleOnly) {
    Draw([] { Block("Red", {300, 300}, {200, 100}, Sprite::Plain(), kRed); });
    EXPECT_EQ(At({300, 300}), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At({395, 345}), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At({405, 300}), kBlack);
    EXPECT_EQ(At({300, 355}), kBlack);
}

TEST_F(RendererTest, RoundedRectHasBackgroundCornersAndSmoothEdges) {
    Draw([] { Block("Card", {400, 400}, {300, 300}, Sprite::Rounded(60), kWhite); });
    EXPECT_EQ(At({400, 400}), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(At({254, 400}), (Rgba8{255, 255, 255, 255})); // straight part of the left edge
    EXPECT_EQ(At({254, 546}), kBlack);                      // the corner itself is cut away
    // Along the diagonal into the corner the edge goes through grey levels, not a hard step.
    int partial = 0;
    for (float d = 0; d < 60; d += 2) {
        const Rgba8 p = At({250 + d, 550 - d});
        if (p.r > 10 && p.r < 245) ++partial;
    }
    EXPECT_GE(partial, 1);
}

TEST_F(RendererTest, CircleIsRound) {
    Draw([] { Block("Dot", {400, 400}, {200, 200}, Sprite::Round(), kWhite); });
    EXPECT_EQ(At({400, 400}), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(At({496, 400}), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(At({490, 490}), kBlack);
}

TEST_F(RendererTest, SoftShadowFadesBeyondItsRectangle) {
    Draw([] { Block("Shadow", {400, 400}, {300, 300}, Sprite::Shadow(20, 40), kWhite); });
    const Rgba8 inside = At({400, 400}), edge = At({560, 400}), far = At({620, 400});
    EXPECT_GT(inside.r, 240);
    EXPECT_GT(edge.r, 20);
    EXPECT_LT(edge.r, 235);
    EXPECT_EQ(far, kBlack);
    // The blur is worked out for one quarter and mirrored: every side and corner fades alike. The
    // 300 x 300 box at (400, 400) covers pixels 125..274 across and 685..834 down, so pixel x
    // mirrors to 399 - x and y to 1519 - y.
    const auto px = [this](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
    for (const int o : {40, 60, 75, 85}) {
        const int x = 200 + o, y = 760 + o;
        EXPECT_EQ(px(399 - x, 760), px(x, 760)) << o;
        EXPECT_EQ(px(200, 1519 - y), px(200, y)) << o;
        EXPECT_EQ(px(399 - x, 1519 - y), px(x, y)) << o;
        EXPECT_EQ(px(399 - x, y), px(x, 1519 - y)) << o;
    }
    EXPECT_NE(px(275, 760), px(290, 760)) << "the fade is not flat";
}

// The focus ring: a line of its width along a rounded rectangle, and nothing drawn inside, whether
// it lands on whole pixels or is turned (a quarter turn leaves the same outline).
TEST_F(RendererTest, RoundedRingDrawsItsLineAndLeavesItsMiddleAlone) {
    const Rgba8 white{255, 255, 255, 255}, red{255, 0, 0, 255};
    for (const float turn : {0.f, 90.f}) {
        Draw([turn] {
            Block("Under", {400, 400}, {300, 300}, Sprite::Plain(), kRed);
            Block("Ring", {400, 400}, {300, 300}, Sprite::Ring(60, 20), kWhite)->rect().SetRotation(turn);
        });
        EXPECT_EQ(At({400, 400}), red) << turn;               // the middle shows what is under
        EXPECT_EQ(At({400, 278}), red) << turn;               // just inside the line
        EXPECT_TRUE(Near(At({400, 256}), white)) << turn;     // the line along the bottom edge
        EXPECT_TRUE(Near(At({256, 400}), white)) << turn;     // and the left one
        EXPECT_TRUE(Near(At({262, 262}), red)) << turn;       // its corner is round
        EXPECT_TRUE(Near(At({274, 274}), white, 60)) << turn; // the round corner's line
    }
}

TEST_F(RendererTest, CanvasGroupsMultiplyOpacity) {
    struct Case {
        std::vector<float> groups;
        int red;
    };
    for (const Case& c : {Case{{0.5f}, 128}, Case{{0.5f, 0.5f}, 64}, Case{{0.f}, 0}}) {
        Draw([&] {
            GameObject* parent = Place("Group", {300, 300}, {200, 200});
            for (float a : c.groups) {
                parent->Add<eng::CanvasGroup>().SetAlpha(a);
                parent = Place("Inner", {0, 0}, {200, 200}, parent);
            }
            Block("Red", {0, 0}, {100, 100}, Sprite::Plain(), kRed, parent);
        });
        EXPECT_TRUE(Near(At({300, 300}), {static_cast<std::uint8_t>(c.red), 0, 0, 255}))
            << c.groups.size() << " groups: red " << int(At({300, 300}).r);
    }
}

// A component of the game's own that draws through the renderer's interface: the renderer tests no
// widget type, so anything that paints, fades or clips is drawn like the widgets are.
struct Stripes : eng::Component, eng::Drawable {
    float opacity = 1.f;
    bool clips = false;
    [[nodiscard]] float Opacity() const override { return opacity; }
    [[nodiscard]] bool ClipsChildren() const override { return clips; }
    void Paint(eng::Painter& painter, float alpha) const override {
        painter.Shape(Sprite::Plain(), kGreen.WithAlpha(alpha));
    }
};

TEST_F(RendererTest, AnyDrawableIsPaintedFadedAndClippedLikeTheWidgets) {
    Stripes* own = nullptr;
    Draw([&] {
        GameObject* o = Place("Own", {300, 300}, {200, 200});
        own = &o->Add<Stripes>();
        own->opacity = 0.5f;
        own->clips = true;
        // A child twice its size: only what lies inside the parent shows.
        Block("Child", {0, 0}, {400, 400}, Sprite::Plain(), kRed, o);
    });
    // The child covers the middle at half opacity over the parent's own half-faded green.
    EXPECT_TRUE(Near(At({300, 300}), {128, 64, 0, 255})) << int(At({300, 300}).r) << "," << int(At({300, 300}).g);
    EXPECT_EQ(At({300 + 150, 300}), kBlack) << "clipped to the parent's rectangle";
    own->opacity = 1.f;
    own->clips = false;
    Redraw();
    EXPECT_TRUE(Near(At({300 + 150, 300}), {255, 0, 0, 255})) << "no longer clipped";
}

TEST_F(RendererTest, RectMaskClipsChildrenAndNestedMasksIntersect) {
    Draw([] {
        GameObject* mask = Place("Mask", {400, 400}, {200, 200});
        mask->Add<eng::RectMask>();
        Block("Wide", {0, 0}, {600, 40}, Sprite::Plain(), kRed, mask);
        GameObject* inner = Place("Inner", {50, -50}, {200, 200}, mask);
        inner->Add<eng::RectMask>();
        Block("Tall", {0, 0}, {40, 600}, Sprite::Plain(), kGreen, inner);
    });
    EXPECT_EQ(At({480, 400}), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At({520, 400}), kBlack); // beyond the mask
    EXPECT_EQ(At({450, 320}), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(At({450, 490}), kBlack); // inside the inner mask, outside the outer one
    EXPECT_EQ(At({450, 280}), kBlack); // beyond both
}

TEST_F(RendererTest, DisabledMaskDoesNotClip) {
    Draw([] {
        GameObject* mask = Place("Mask", {400, 400}, {200, 200});
        mask->Add<eng::RectMask>().SetEnabled(false);
        Block("Wide", {0, 0}, {600, 40}, Sprite::Plain(), kRed, mask);
    });
    EXPECT_EQ(At({600, 400}), (Rgba8{255, 0, 0, 255}));
}

TEST_F(RendererTest, TextDrawsInsideItsRectangleOnly) {
    Draw([] {
        GameObject* o = Place("Label", {540, 960}, {400, 120});
        o->Add<eng::Text>("2048", eng::Font::InterBold, 80.f, kWhite);
    });
    EXPECT_GT(Lit(340, 900, 740, 1020), 200);
    EXPECT_EQ(Lit(240, 800, 340, 1120) + Lit(740, 800, 840, 1120) + Lit(340, 1020, 740, 1120) + Lit(340, 800, 740, 900),
              0);
}

TEST_F(RendererTest, GlyphsMissingFromInterComeFromTheFallbackFont) {
    // Inter has no U+2715; drawn through DejaVu it matches the same text set in DejaVu itself.
    int lit[2] = {0, 0};
    const eng::Font faces[2] = {eng::Font::InterBold, eng::Font::Fallback};
    for (int i = 0; i < 2; ++i) {
        Draw([&] { Place("Label", {540, 960}, {400, 200})->Add<eng::Text>("\u2715", faces[i], 100.f, kWhite); });
        lit[i] = Lit(340, 860, 740, 1060);
    }
    EXPECT_GT(lit[1], 50);
    EXPECT_NEAR(lit[0], lit[1], lit[1] / 10);
}

TEST_F(RendererTest, WrappedTextStaysWithinItsWidth) {
    Draw([] {
        GameObject* o = Place("Body", {540, 960}, {300, 600});
        auto& txt = o->Add<eng::Text>("a long sentence that cannot fit on a single line of this box",
                                      eng::Font::InterRegular, 40.f, kWhite);
        txt.SetWrap(true);
    });
    EXPECT_GT(Lit(390, 660, 690, 1260), 200);
    EXPECT_EQ(Lit(0, 660, 388, 1260) + Lit(692, 660, 1080, 1260), 0);
}

TEST_F(RendererTest, AShrinkingLineFitsItsBoxAndAShortOneIsLeftAlone) {
    // A 200-unit box at the centre: ten digits at 80 units are more than twice as wide.
    const auto draw = [&](const std::string& text, bool shrink) {
        Draw([&] {
            Place("Value", {540, 960}, {200, 100})
                ->Add<eng::Text>(text, eng::Font::InterExtraBold, 80.f, kWhite)
                .SetShrinkToFit(shrink);
        });
        return std::pair{Lit(440, 900, 640, 1020), Lit(0, 860, 438, 1060) + Lit(642, 860, 1080, 1060)};
    };
    EXPECT_GT(draw("2147483647", false).second, 0) << "the long line should spill without shrinking";
    const auto [inside, outside] = draw("2147483647", true);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    const std::vector<Rgba8> plain = (draw("42", false), pixels);
    EXPECT_EQ((draw("42", true), pixels), plain);
}

TEST_F(RendererTest, RotatedRectTurnsAboutItsPivot) {
    Draw([] { Block("Diamond", {400, 400}, {200, 200}, Sprite::Plain(), kRed)->rect().SetRotation(45); });
    EXPECT_EQ(At({400, 530}), (Rgba8{255, 0, 0, 255})); // the top corner now reaches up to 541
    EXPECT_EQ(At({490, 490}), kBlack);                  // the old corner is empty
}

TEST_F(RendererTest, LaterSiblingsAndChildrenDrawOnTop) {
    GameObject* green = nullptr;
    Draw([&] {
        GameObject* parent = Block("Blue", {400, 400}, {300, 300}, Sprite::Plain(), {0, 0, 1, 1});
        Block("Red", {-20, 0}, {100, 100}, Sprite::Plain(), kRed, parent);
        green = Block("Green", {20, 0}, {100, 100}, Sprite::Plain(), kGreen, parent);
    });
    EXPECT_EQ(At({400, 400}), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(At({350, 400}), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At({400, 520}), (Rgba8{0, 0, 255, 255}));
    green->SetSiblingIndex(0);
    Redraw();
    EXPECT_EQ(At({400, 400}), (Rgba8{255, 0, 0, 255}));
}

TEST_F(RendererTest, InactiveObjectsAndDisabledGraphicsAreNotDrawn) {
    Draw([] {
        GameObject* parent = Place("Off", {300, 300}, {100, 100});
        Block("Child", {0, 0}, {100, 100}, Sprite::Plain(), kRed, parent);
        parent->SetActive(false);
        Block("Disabled", {600, 300}, {100, 100}, Sprite::Plain(), kRed)->Require<eng::Image>().SetEnabled(false);
    });
    EXPECT_EQ(At({300, 300}), kBlack);
    EXPECT_EQ(At({600, 300}), kBlack);
}

TEST_F(RendererTest, IconsAreTintedAndUnknownIconsAreSkipped) {
    Draw([] {
        Block("Play", {300, 300}, {200, 200}, Sprite::FromIcon("play"), kGreen);
        Block("Nope", {700, 300}, {200, 200}, Sprite::FromIcon("no_such_icon"), kRed);
    });
    EXPECT_TRUE(Near(At({300, 300}), {0, 255, 0, 255})); // middle of the triangle
    EXPECT_EQ(At({700, 300}), kBlack);
}

TEST(RendererBands, AWideWindowIsClearedEdgeToEdgeWithNoBands) {
    test::TestEngine t(test::HeadlessConfig("-", 1600, 900));
    t.engine.SetClearColor({0.5f, 0.5f, 0.5f, 1});
    t.Frames(1);
    std::vector<Rgba8> px;
    int w = 0, h = 0;
    ASSERT_TRUE(t.engine.renderer().ReadPixels(px, w, h));
    ASSERT_EQ(w, 1600);
    EXPECT_EQ(px[static_cast<size_t>(450 * w + 5)].r, 128);
    EXPECT_EQ(px[static_cast<size_t>(450 * w + 800)].r, 128);
}

TEST(RendererBands, SavesATwentyFourBitPng) {
    test::TestEngine t;
    const std::string path = ::testing::TempDir() + "renderer_shot.png";
    ASSERT_TRUE(t.engine.SaveScreenshot(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[26] = {};
    EXPECT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[24], 8); // bit depth
    EXPECT_EQ(head[25], 2); // colour type 2: RGB, no alpha
    std::remove(path.c_str());
}

} // namespace
