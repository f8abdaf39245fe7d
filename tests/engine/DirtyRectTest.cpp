// Redrawing only the parts that changed, and leaving out what later opaque items cover, must leave
// exactly the pixels a plain whole redraw gives: every step below is drawn dirty, read back, drawn
// whole and plainly on the same renderer, read back and compared.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
using test::Label;
using test::Place;

// The fixture keeps one scene alive through the whole list of steps. Build stores pointers to the
// objects that steps alter, and ExpectSameAsWhole draws the tree as it then stands in both ways
// and compares the two pictures.
class DirtyRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With dirty drawing off both pictures would be drawn whole and agree whatever happened. A
        // skip in SetUp also keeps the test body from running, so the pointers that Build has not
        // filled are not used.
        if (!t.engine.renderer().dirtyDrawing()) GTEST_SKIP() << "dirty drawing is off (TESK_FULL_REDRAW=1)";
        t.engine.SetClearColor({0.1f, 0.12f, 0.15f, 1});
        t.Load([this] { Build(); });
        t.Frames(1);
    }

    // Panels, shadow, icon, texts, a faded group of overlapping tiles, a mask and a tilted tile.
    void Build() {
        // Siblings made later lie on top, so the shadow comes before the card. It sits 20 units
        // lower, at 1390 against 1410, and therefore shows below the card's edge.
        shadow = Block("Shadow", {300, 1390}, {320, 220}, Sprite::Shadow(30, 24), {0, 0, 0, 0.6f});
        card = Block("Card", {300, 1410}, {320, 220}, Sprite::Rounded(30), {0.95f, 0.93f, 0.9f, 1});
        cardText = Label("CardText", {0, 0}, {300, 120}, "Best 512", 56, {0.2f, 0.2f, 0.2f, 1}, card)->Get<eng::Text>();
        icon = Block("Icon", {800, 1400}, {160, 160}, Sprite::FromIcon("play"), {0.3f, 0.9f, 0.4f, 1});
        score = Label("Score", {540, 1720}, {700, 140}, "Score 12", 90, {1, 1, 1, 1})->Get<eng::Text>();

        // The tiles overlap inside the group: A covers x -200 to 20 and B covers -20 to 200, a
        // shared strip 40 units wide. That strip is what makes sibling order and group fading
        // visible in the pixels.
        group = Place("Group", {540, 960}, {700, 400});
        fade = &group->Add<eng::CanvasGroup>();
        tileA = Block("A", {-90, 0}, {220, 220}, Sprite::Rounded(24), {0.9f, 0.3f, 0.2f, 1}, group);
        Label("AText", {0, 0}, {220, 220}, "2", 100, {1, 1, 1, 1}, tileA);
        tileB = Block("B", {90, 20}, {220, 220}, Sprite::Rounded(24), {0.2f, 0.4f, 0.9f, 1}, group);
        Label("BText", {0, 0}, {220, 220}, "4", 100, {1, 1, 1, 1}, tileB);
        Block("Dot", {0, -170}, {60, 60}, Sprite::Round(), {1, 1, 0, 0.7f}, group);

        GameObject* mask = Place("Mask", {540, 420}, {420, 300});
        mask->Add<eng::RectMask>();
        Block("MaskBack", {0, 0}, {420, 300}, Sprite::Plain(), {0.3f, 0.3f, 0.35f, 1}, mask);
        inside = Block("Inside", {0, 0}, {200, 200}, Sprite::Rounded(28), {1, 0.85f, 0.2f, 1}, mask);
        Label("InsideText", {0, 0}, {200, 200}, "64", 90, {0.1f, 0.1f, 0.1f, 1}, inside);

        tilted = Block("Tilted", {860, 700}, {220, 130}, Sprite::Rounded(22), {0.2f, 0.8f, 0.8f, 1});
        // Turned by 20 degrees, the 220x130 tile needs an upright box of about 251x197, so a
        // redraw sized by the unturned rectangle would miss its corners.
        tilted->rect().SetRotation(20);
        Label("TiltedText", {0, 0}, {220, 130}, "Tilt", 60, {0, 0, 0, 1}, tilted);

        // An opaque panel over the shadow, the card and the icon, off until a step lays it on them.
        cover = Block("Cover", {560, 1400}, {900, 420}, Sprite::Plain(), {0.45f, 0.5f, 0.55f, 1});
        cover->SetActive(false);
    }

    // Draws the current tree dirty, then whole, and counts the pixels that differ.
    void ExpectSameAsWhole(const std::string& step) {
        eng::Renderer& r = t.engine.renderer();
        // A frame that finds nothing changed is not drawn at all, so the mark makes even the
        // "nothing changed" step produce a picture.
        eng::Engine::MarkDirty();
        t.Frames(1);
        // A failed ASSERT leaves only this function, so the loop over the steps would still go on
        // to the next one.
        ASSERT_TRUE(r.ReadPixels(dirty, w, h));
        // Asked for only after the first reading; any earlier and both pictures would be whole
        // redraws.
        r.RedrawWhole(true);
        eng::Engine::MarkDirty();
        t.Frames(1);
        ASSERT_TRUE(r.ReadPixels(whole, w, h));
        // The loop below indexes both buffers by the size of the first, so unequal sizes have to
        // stop here.
        ASSERT_EQ(dirty.size(), whole.size());
        int differ = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < dirty.size(); ++i)
            if (dirty[i] != whole[i]) {
                // The old count is zero only at the first difference, which fixes the reported
                // position. With w = 540, index 1085 gives x = 5 and y = 2.
                if (differ++ == 0) {
                    firstX = static_cast<int>(i) % w;
                    firstY = static_cast<int>(i) / w;
                }
            }
        EXPECT_EQ(differ, 0) << step << ": first at pixel (" << firstX << ", " << firstY << ")";
    }

    test::TestEngine t;
    // The engine owns these objects. Once a step has destroyed one, its pointer must not be used
    // by a later step.
    GameObject *card = nullptr, *icon = nullptr, *group = nullptr, *tileA = nullptr, *tileB = nullptr;
    GameObject *inside = nullptr, *tilted = nullptr, *cover = nullptr, *shadow = nullptr;
    eng::Text *cardText = nullptr, *score = nullptr;
    eng::CanvasGroup* fade = nullptr;
    std::vector<Rgba8> dirty, whole;
    int w = 0, h = 0;
};

// Steps build on each other: each starts from the tree the previous one left. Inserting, removing
// or moving a step changes what the later ones cover.
TEST_F(DirtyRectTest, EveryKindOfChangeDrawsAsAWholeRedrawWould) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    auto move = [](GameObject* o, Vec2 by) { o->rect().SetAnchoredPosition(o->rect().anchoredPosition() + by); };
    const std::vector<Step> steps{
        {"nothing changed", [] {}},
        {"move a card with a shadow beside it",
         [&] {
             move(card, {37, -13});
         }},
        {"move it back over its shadow",
         [&] {
             move(card, {-37, 13});
         }},
        {"recolour a tile",
         [&] {
             tileB->Require<eng::Image>().SetColor({0.6f, 0.2f, 0.7f, 1});
         }},
        {"change a text", [&] { score->SetText("Score 1024"); }},
        {"shorten a text", [&] { score->SetText("7"); }},
        {"change a child text", [&] { cardText->SetText("Best 2048"); }},
        {"fade a group", [&] { fade->SetAlpha(0.5f); }},
        {"fade it out", [&] { fade->SetAlpha(0.f); }},
        {"bring it back", [&] { fade->SetAlpha(1.f); }},
        {"deactivate a tile", [&] { tileA->SetActive(false); }},
        {"reactivate it", [&] { tileA->SetActive(true); }},
        {"reorder overlapping siblings", [&] { tileA->SetSiblingIndex(1); }},
        {"rotate", [&] { tilted->rect().SetRotation(35); }},
        {"rotate and move",
         [&] {
             tilted->rect().SetRotation(-10);
             move(tilted, {-60, 90});
         }},
        {"move partly out of the mask",
         [&] {
             // The mask shows -210 to 210 across and -150 to 150 up and down. The 200-unit tile
             // now spans x 70 to 270 and y -40 to 160, so two of its sides are cut.
             move(inside, {170, 60});
         }},
        {"move wholly out of the mask",
         [&] {
             move(inside, {400, 0});
         }},
        {"move back into the mask",
         [&] {
             // Undoes both earlier moves, 170 + 400 across and 60 up, which puts the tile back at
             // the mask's centre.
             move(inside, {-570, -60});
         }},
        {"scale an icon", [&] { icon->rect().SetUniformScale(1.3f); }},
        {"two changes far apart",
         [&] {
             move(icon, {-20, 0});
             move(inside, {0, -30});
         }},
        {"change the clear colour",
         [&] {
             t.engine.SetClearColor({0.2f, 0.1f, 0.1f, 1});
         }},
        // What the panel hides is neither drawn nor even rasterised; it must come back whole.
        {"cover a shadow, a card with its text and an icon", [&] { cover->SetActive(true); }},
        {"change what is covered",
         [&] {
             // All three changes happen beneath the active cover, so their results first show when
             // the next step slides it away.
             move(card, {20, 0});
             cardText->SetText("Best 4096");
             icon->rect().SetUniformScale(1.f);
         }},
        {"slide the cover half off",
         [&] {
             // The cover goes from x 110..1010 to 560..1460, past the canvas edge at 1080. The
             // card at 160..480 comes free while the icon at 700..860 stays hidden.
             move(cover, {450, 0});
         }},
        {"lay it on the shadow's own rectangle, its blur left showing, and darken the shadow",
         [&] {
             // Position and size equal those Build gave the shadow, so only the blur reaching
             // beyond that rectangle can show the darker colour.
             cover->rect().SetAnchoredPosition({300, 1390});
             cover->rect().SetSize(320, 220);
             shadow->Require<eng::Image>().SetColor({0, 0, 0, 0.9f});
         }},
        {"take the cover away", [&] { cover->SetActive(false); }},
        {"destroy a tile", [&] { eng::Destroy(tileB); }},
    };
    for (const Step& s : steps) {
        s.change();
        ExpectSameAsWhole(s.what);
    }
}

} // namespace
