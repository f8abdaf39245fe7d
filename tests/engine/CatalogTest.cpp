// The embedded message catalogs: every language of po/ is there, speaks its texts, falls back to
// English where it must, keeps the blanks of every text and is drawn whole by the game's face.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Assets.h"
#include "engine/platform/Catalog.h"

namespace {

// Puts the catalog back into English whatever a test switched it to.
class CatalogTest : public ::testing::Test {
protected:
    void TearDown() override { eng::Catalog::Use("en"); }
};

// The code points of a UTF-8 text (the catalogs are valid UTF-8: msgfmt checks it).
std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : static_cast<char32_t>(c & (0x3F >> (n - 1)));
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// The "{name}" blanks of a text.
std::multiset<std::string> Blanks(std::string_view s) {
    std::multiset<std::string> out;
    for (std::size_t open = s.find('{'); open != std::string_view::npos; open = s.find('{', open + 1))
        if (const std::size_t close = s.find('}', open); close != std::string_view::npos)
            out.insert(std::string(s.substr(open, close - open + 1)));
    return out;
}

std::string_view SourceOf(std::string_view key) {
    const std::size_t glue = key.find('\x04');
    return glue == std::string_view::npos ? key : key.substr(glue + 1);
}

// The settings name every language in itself before any catalog but the player's is read: a text of
// a catalog not read yet is the same as once it is read whole (with a context, without, and none).
// First in the file: a test before it may read every catalog.
TEST_F(CatalogTest, ATextOfAnotherLanguageIsTheSameBeforeAndAfterItsCatalogIsRead) {
    const struct {
        const char* context;
        const char* msgid;
    } keys[] = {{"language name", "English"},   {"language", "System"}, {"", "SCORE"}, {"", "Settings"},
                {"", "not a text of the game"}, {"language", "SCORE"}};
    for (const std::string& code : eng::Catalog::Languages()) {
        std::vector<std::string> before;
        for (const auto& k : keys)
            before.emplace_back(eng::Catalog::TranslateIn(code, k.context, k.msgid));
        EXPECT_GE(eng::Catalog::Entries(code).size(), code == "en" ? 0u : 50u) << code; // read whole now
        for (size_t i = 0; i < std::size(keys); ++i)
            EXPECT_EQ(eng::Catalog::TranslateIn(code, keys[i].context, keys[i].msgid), before[i])
                << code << ": " << keys[i].context << " / " << keys[i].msgid;
    }
    EXPECT_EQ(eng::Catalog::TranslateIn("fr", "language", "System"), "Système");
}

TEST_F(CatalogTest, EveryLanguageOfTheGameIsEmbedded) {
    const std::vector<std::string> codes = eng::Catalog::Languages();
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "bg", "cs", "de", "el", "es", "fr", "hu", "it", "nl", "pl", "pt",
                                               "ro", "sh"}));
    for (const std::string& code : codes) {
        if (code == "en") continue;
        // Each catalog names its language in itself, and none of them is English.
        EXPECT_NE(eng::Catalog::TranslateIn(code, "language name", "English"), "English") << code;
        EXPECT_GT(eng::Catalog::Entries(code).size(), 50u) << code;
    }
}

TEST_F(CatalogTest, SpeaksTheChosenLanguageAndEnglishWhereItHasNone) {
    EXPECT_TRUE(eng::Catalog::Use("fr"));
    EXPECT_EQ(eng::Catalog::Language(), "fr");
    EXPECT_EQ(eng::Tr("PLAY"), "JOUER");
    EXPECT_EQ(eng::TrC("language", "System"), "Système");
    // A text no catalog knows comes back as it is.
    EXPECT_EQ(eng::Tr("no such text"), "no such text");
    // A context that is not the msgid's own is another message.
    EXPECT_EQ(eng::TrC("no such context", "PLAY"), "PLAY");

    EXPECT_TRUE(eng::Catalog::Use("el"));
    EXPECT_EQ(eng::Tr("PLAY"), "ΠΑΙΞΕ");

    for (const char* unknown : {"xx", "EN", "fr_FR", "../fr"}) {
        EXPECT_FALSE(eng::Catalog::Use(unknown)) << unknown;
        EXPECT_EQ(eng::Catalog::Language(), "en") << unknown;
        EXPECT_EQ(eng::Tr("PLAY"), "PLAY") << unknown;
    }
    EXPECT_TRUE(eng::Catalog::Use(""));
    EXPECT_EQ(eng::Catalog::Language(), "en");
}

TEST_F(CatalogTest, SystemLanguagesMapToTheirCatalog) {
    struct Case {
        const char* system;
        const char* code;
    };
    for (const Case c : {Case{"fr", "fr"}, Case{"el", "el"}, Case{"hr", "sh"}, Case{"sr", "sh"}, Case{"bs", "sh"},
                         Case{"sh", "sh"}, Case{"", "en"}})
        EXPECT_EQ(eng::Catalog::ForSystemLanguage(c.system), c.code) << c.system;
}

TEST_F(CatalogTest, ATextShownInOneLanguageIsPutIntoAnother) {
    eng::Catalog::Use("de");
    EXPECT_EQ(eng::Catalog::Retranslate("JOUER", "fr"), "SPIELEN");
    EXPECT_EQ(eng::Catalog::Retranslate("PLAY", "en"), "SPIELEN");
    // A text with a context, shown in English.
    EXPECT_EQ(eng::Catalog::Retranslate("System", "en"), "System");
    EXPECT_EQ(eng::Catalog::Retranslate("Système", "fr"), "System");
    eng::Catalog::Use("en");
    EXPECT_EQ(eng::Catalog::Retranslate("SPIELEN", "de"), "PLAY");
    EXPECT_EQ(eng::Catalog::Retranslate("Système", "fr"), "System");
    // Numbers, names and texts no catalog holds stay as they are.
    for (const char* kept : {"2048", "Tesk", "", "4x4"})
        EXPECT_EQ(eng::Catalog::Retranslate(kept, "fr"), kept);
}

TEST_F(CatalogTest, EveryTranslationKeepsTheBlanksOfItsText) {
    for (const std::string& code : eng::Catalog::Languages())
        for (const auto& [key, text] : eng::Catalog::Entries(code))
            EXPECT_EQ(Blanks(text), Blanks(SourceOf(key))) << code << ": " << text;
}

TEST_F(CatalogTest, NumbersAreGroupedAsTheLanguageWritesThem) {
    struct Case {
        const char* language;
        long long value;
        const char* text;
    };
    const Case cases[] = {
        // Up to four digits a score reads like a tile.
        {"en", 0, "0"},
        {"en", 2048, "2048"},
        {"de", 9999, "9999"},
        {"en", 12345, "12,345"},
        {"en", 2147483647, "2,147,483,647"},
        {"en", -1234567, "-1,234,567"},
        {"en", LLONG_MIN, "-9,223,372,036,854,775,808"},
        {"de", 1234567, "1.234.567"},
        {"fr", 1234567, "1\u202f234\u202f567"},
        {"pl", 12345, "12\u00a0345"},
    };
    for (const Case& c : cases) {
        eng::Catalog::Use(c.language);
        EXPECT_EQ(eng::Number(c.value), c.text) << c.language << " " << c.value;
    }
}

TEST_F(CatalogTest, BlanksAreFilledEverywhere) {
    EXPECT_EQ(eng::Fill("{d}.{m}.{d}", "d", "25"), "25.{m}.25");
    EXPECT_EQ(eng::Fill("no blanks", "d", "25"), "no blanks");
    // A value holding its own blank is not filled again.
    EXPECT_EQ(eng::Fill("{x}", "x", "{x}{x}"), "{x}{x}");
}

// The game draws its texts in Inter; the catalogs must not need another face.
TEST_F(CatalogTest, TheGamesFaceHasEveryCharacterOfEveryCatalog) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (const eng::Font font : {eng::Font::InterRegular, eng::Font::InterBold, eng::Font::InterExtraBold}) {
        const auto bytes = eng::FontData(font);
        TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 24);
        ASSERT_NE(f, nullptr) << TTF_GetError();
        for (const std::string& code : eng::Catalog::Languages())
            for (const auto& [key, text] : eng::Catalog::Entries(code))
                for (const char32_t cp : CodePoints(text)) {
                    if (cp == '\n') continue;
                    EXPECT_NE(TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)), 0)
                        << code << ": U+" << std::hex << static_cast<unsigned>(cp) << " in \"" << text << "\"";
                }
        TTF_CloseFont(f);
    }
    TTF_Quit();
}

} // namespace
