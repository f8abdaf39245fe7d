// The inside of the rate-us pop-up on its real body, beside a bare screen flow.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/Deployment.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "scene/RatePopup.h"
#include "static/StaticData.h"
#include "support/ProcessState.h"
#include "support/TestEngine.h"
#include "ui/MenuManager.h"
#include "ui/RateUsManager.h"

namespace {

class RateUsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These process-wide values are set before the scene loads, so the objects wake with them;
        // TearDown resets the state for the next test.
        StaticData::state.launching = false;
        StaticData::state.rated = false;
        StaticData::state.losses = 7;
        te = std::make_unique<test::TestEngine>();
        te->Load([this] {
            mm = &eng::CreateObject("MenuManager")->Add<MenuManager>();
            parts = BuildRatePopup(eng::CreateObject("Canvas"), mm);
            // The menu manager needs these links because the test opens the pop-up by hand while
            // its closing still involves the menu manager's references.
            mm->RateBG = parts.background;
            mm->RateBody = parts.body;
            mm->rm = parts.manager;
        });
        rate = parts.manager;
        rate->Initialize(1);
        parts.background->SetActive(true);
        parts.body->SetActive(true);
        te->Frames(1);
    }
    void TearDown() override {
        // Destroying the engine before the reset keeps live scene objects from running against
        // state that has already been cleared.
        te.reset();
        test::ResetProcessState();
    }
    [[nodiscard]] eng::Text& ButtonLabel() const {
        return test::Found(rate->RateButton->GetInChildren<eng::Text>(), "rate button label");
    }
    // Lets the pop-up's closing run to its end.
    void LetClose() { te->RunFor(0.6); }

    std::unique_ptr<test::TestEngine> te;
    MenuManager* mm = nullptr;
    RatePopupParts parts;
    RateUsManager* rate = nullptr;
};

TEST_F(RateUsManagerTest, StarsFillUpToTheOneTapped) {
    // The order goes both up and down, so stars must empty as well as fill. After a tap on star 2,
    // images 0 to 2 are disabled and 3 and 4 stay enabled: the array holds the pictures of
    // unfilled stars.
    for (int a : {0, 4, 2, 3, 1}) {
        ASSERT_TRUE(te->Click("Star" + std::to_string(a)));
        EXPECT_EQ(rate->rank, a);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(rate->no_star_img[static_cast<size_t>(k)]->enabled(), k > a) << "star " << k << " after " << a;
    }
    // A star number from nowhere is held to the row.
    rate->UpdateStars(9);
    // Ranks are zero-based and clamped to 0..4, so 9 becomes 4 and -2 becomes 0 and the star array
    // is not indexed out of range.
    EXPECT_EQ(rate->rank, 4);
    rate->UpdateStars(-2);
    EXPECT_EQ(rate->rank, 0);
}

TEST_F(RateUsManagerTest, RateButtonGrowsInOnceWhenTheFirstStarIsChosen) {
    EXPECT_FALSE(rate->RateButton->activeSelf()) << "nothing to rate without a star";
    rate->UpdateStars(1);
    EXPECT_TRUE(rate->RateButton->activeSelf());
    // The button is active at once but starts at scale 0. Tests that click it therefore run 0.2 s
    // first, by which time it has reached full size.
    EXPECT_EQ(rate->RateButton->rect().localScale().x, 0.f);
    te->RunFor(0.2);
    EXPECT_EQ(rate->RateButton->rect().localScale().x, 1.f);
    rate->UpdateStars(3);
    EXPECT_EQ(rate->RateButton->rect().localScale().x, 1.f) << "no second growth";
}

TEST_F(RateUsManagerTest, ThreeStarsCloseThePopUpWithoutMarkingTheGameRated) {
    // The last requested address is process-wide and may hold a value from an earlier test, so the
    // check compares it with what was there before instead of expecting it empty.
    const std::string before = eng::Platform::LastRequestedURL();
    // Rank 2 is the third star, the highest rating that only closes the pop-up. Rank 3, the fourth
    // star, is where the store page opens.
    rate->UpdateStars(2);
    te->RunFor(0.2);
    ASSERT_TRUE(te->Click("RateButton"));
    LetClose();
    EXPECT_FALSE(parts.body->activeSelf());
    EXPECT_FALSE(StaticData::state.rated);
    EXPECT_FALSE(eng::Prefs::HasKey("rated"));
    EXPECT_EQ(eng::Platform::LastRequestedURL(), before) << "no store page for a poor rating";
}

TEST_F(RateUsManagerTest, FourStarsOpenTheStorePageAndMarkRatedOnlyOnReturn) {
    rate->UpdateStars(3);
    te->RunFor(0.2);
    ASSERT_TRUE(te->Click("RateButton"));
    EXPECT_EQ(eng::Platform::LastRequestedURL(), Deployment::storePageUrl);
    EXPECT_TRUE(rate->good_rank);
    EXPECT_TRUE(parts.body->activeSelf()) << "the pop-up stays for the thanks";
    EXPECT_TRUE(rate->StarBody->activeSelf());

    // One second is long enough for the thanks to replace the stars. The same button then acts as
    // RETURN, and its next tap is what stores the rating and closes the pop-up.
    te->RunFor(1.0);
    EXPECT_FALSE(rate->StarBody->activeSelf());
    EXPECT_FALSE(rate->Text->activeSelf());
    EXPECT_TRUE(rate->ThanksText->activeSelf());
    EXPECT_EQ(ButtonLabel().text(), "RETURN");
    EXPECT_FALSE(StaticData::state.rated) << "not rated before RETURN";

    ASSERT_TRUE(te->Click("RateButton"));
    LetClose();
    EXPECT_TRUE(StaticData::state.rated);
    EXPECT_TRUE(eng::Prefs::HasKey("rated"));
    EXPECT_FALSE(parts.body->activeSelf());
}

TEST_F(RateUsManagerTest, SecondTapBeforeTheThanksShowsAlsoMarksRated) {
    rate->UpdateStars(4);
    rate->Rate();
    te->RunFor(0.5);
    rate->Rate();
    // Checked before the closing has run, so the mark must be set by the second tap itself and not
    // by the end of the closing animation. The half second between the taps falls before the
    // thanks would normally appear.
    EXPECT_TRUE(StaticData::state.rated);
    LetClose();
    EXPECT_FALSE(parts.body->activeSelf());
}

} // namespace
