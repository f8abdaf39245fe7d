// The milestone screen on its real screen, beside a bare screen flow.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/widgets/Text.h"
#include "scene/MilestoneScreen.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/TestEngine.h"
#include "ui/MenuManager.h"
#include "ui/MilestoneManager.h"

namespace {

// Each test gets its own engine holding a MenuManager and the built milestone screen. The pointer
// `mm` and the pointers in `parts` refer to objects of that engine, so they must not be used once
// `te` has been reset.
class MilestoneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticData::state.launching = false;
        te = std::make_unique<test::TestEngine>();
        te->Load([this] {
            mm = &eng::CreateObject("MenuManager")->Add<MenuManager>();
            mm->ac1 = eng::Curve::EaseInOut();
            parts = BuildMilestoneScreen(eng::CreateObject("Canvas"), mm);
        });
        te->Frames(1);
    }
    void TearDown() override {
        // The engine goes first, so its objects are gone before the process-wide state they may
        // read is reset.
        te.reset();
        test::ResetProcessState();
    }
    [[nodiscard]] float NumberScale() const { return parts.manager->Number->rect().localScale().x; }
    [[nodiscard]] eng::Text& NumberText() const {
        return test::Found(parts.manager->Number->GetInChildren<eng::Text>(), "number text");
    }

    std::unique_ptr<test::TestEngine> te;
    MenuManager* mm = nullptr;
    MilestoneScreenParts parts;
};

TEST_F(MilestoneManagerTest, ShowsTheValueAtSize80GrowingFromNothingOverSixTenthsOfASecond) {
    EXPECT_FALSE(parts.screen->activeSelf()) << "closed until a milestone";
    // The screen is not closed between values, so each pass also checks that an open screen drops
    // from scale 1 back to 0.
    for (int value : {256, 1024, 4096, 131072}) {
        parts.manager->Activate(value);
        EXPECT_TRUE(parts.screen->activeSelf());
        EXPECT_EQ(parts.manager->milestone, value);
        EXPECT_EQ(NumberText().text(), std::to_string(value));
        EXPECT_EQ(NumberText().fontSize(), 80.f);
        EXPECT_EQ(NumberScale(), 0.f);
        // The two runs straddle the 0.6 s growth: 0.3 s is inside it, and 0.3 + 0.4 = 0.7 s is
        // past it, where the scale must be exactly 1.
        te->RunFor(0.3);
        EXPECT_GT(NumberScale(), 0.f);
        EXPECT_LT(NumberScale(), 1.f);
        te->RunFor(0.4);
        EXPECT_EQ(NumberScale(), 1.f) << value;
    }
}

TEST_F(MilestoneManagerTest, OpeningAgainRestartsTheGrowth) {
    parts.manager->Activate(256);
    te->RunFor(0.5);
    parts.manager->Activate(512);
    EXPECT_EQ(NumberScale(), 0.f);
    // The first growth would have ended now; only the second one may be running.
    for (int frame = 0; frame < 8; ++frame) {
        te->Frames(1);
        EXPECT_LT(NumberScale(), 1.f) << "frame " << frame;
    }
    EXPECT_EQ(NumberText().text(), "512");
}

TEST_F(MilestoneManagerTest, CloseControlHidesTheScreenInTheSameFrame) {
    parts.manager->Activate(256);
    te->RunFor(0.7);
    ASSERT_TRUE(te->Click("MilestoneClose"));
    EXPECT_FALSE(parts.screen->activeSelf());
    parts.manager->Activate(512);
    // Called directly here, Close must hide the screen without waiting for a frame, even while the
    // number is still growing.
    parts.manager->Close();
    EXPECT_FALSE(parts.screen->activeSelf());
}

} // namespace
