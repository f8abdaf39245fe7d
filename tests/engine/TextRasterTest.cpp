#include "engine/render/TextRaster.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderLog.h"

namespace {

// The renderer lists where a text goes, and skips one that later items hide, by its measured size:
// the texture it draws later must be exactly that size, or the frame would be redrawn short of it.
TEST(TextRaster, AMeasuredLineHasTheSizeOfTheDrawnOneAndOtherTextsAreNotMeasured) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    {
        eng::WarnOnce warn;
        eng::TextRaster text(warn);
        const struct {
            const char* text;
            bool measured;
        } cases[] = {
            {"Tesk", true},
            {"Swipe to slide every tile. Equal tiles merge.", true},
            {"Glissez les tuiles : les égales fusionnent.", true},
            {"0", true},
            {"1 048 576", true},
            {"Größte Kachel", true},
            {"タイル", false}, // drawn in the fall-back face, in runs
            {"two\nlines", false},
            {"", false},
        };
        for (const eng::Font font : {eng::Font::InterRegular, eng::Font::InterExtraBold, eng::Font::BuiltinBold})
            for (const int px : {13, 38, 151})
                for (const auto& c : cases) {
                    eng::TextRun run;
                    run.text = c.text;
                    run.font = font;
                    int w = -1, h = -1;
                    const std::string what = std::string(c.text) + " at " + std::to_string(px) + " px, face " +
                                             std::to_string(static_cast<int>(font));
                    ASSERT_EQ(text.MeasureLine(run, px, w, h), c.measured) << what;
                    if (!c.measured) continue;
                    const eng::SurfacePtr drawn = text.Render(run, px, 0);
                    ASSERT_TRUE(drawn) << what;
                    EXPECT_EQ(w, drawn->w) << what;
                    EXPECT_EQ(h, drawn->h) << what;
                }
        text.Close();
    }
    TTF_Quit();
}

} // namespace
