#pragma once
// The game's texts in the player's language: gettext message catalogs compiled from po/ at build
// time and embedded in the binary (see cmake/Assets.cmake), so nothing has to lie beside the game.
// English is the language of the sources and needs no catalog.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Catalog {
public:
    // Speaks `language` from now on (a code such as "fr", as the files under po/ are named);
    // "en", an empty code or one with no catalog speak English. False when the code has none.
    static bool Use(std::string_view language);
    // The language spoken now ("en" for English).
    [[nodiscard]] static const std::string& Language();
    // Codes of every language the game speaks: "en" first, then the embedded catalogs, sorted.
    [[nodiscard]] static std::vector<std::string> Languages();
    // The catalog's code for a system language ("fr", "el" ...): Croatian, Serbian and Bosnian
    // are spoken as Serbo-Croatian ("sh").
    [[nodiscard]] static std::string ForSystemLanguage(std::string_view systemLanguage);

    // msgid in the language spoken now; msgid itself when the catalog has no translation.
    [[nodiscard]] static std::string_view Translate(std::string_view msgid);
    // The same, for a msgid with a context (msgctxt), as gettext keys it.
    [[nodiscard]] static std::string_view Translate(std::string_view context, std::string_view msgid);
    // msgid in another language, without switching to it.
    [[nodiscard]] static std::string_view TranslateIn(std::string_view language, std::string_view context,
                                                      std::string_view msgid);
    // A text shown in language `from` (a translation, or an English source text) in the language
    // spoken now; a text no catalog knows comes back as it is. Lets a screen built in one language
    // be put into another in place.
    [[nodiscard]] static std::string Retranslate(std::string_view shown, std::string_view from);
    // Every entry of a language's catalog as {msgid (with its context), translation}; empty for
    // English. For the checks of the catalogs against the fonts and the blanks.
    [[nodiscard]] static std::vector<std::pair<std::string_view, std::string_view>> Entries(std::string_view language);
};

// The text in the player's language (the keyword xgettext extracts).
[[nodiscard]] inline std::string Tr(std::string_view msgid) {
    return std::string(Catalog::Translate(msgid));
}
// The same with a context, for an English word that reads two ways (xgettext: TrC:1c,2).
[[nodiscard]] inline std::string TrC(std::string_view context, std::string_view msgid) {
    return std::string(Catalog::Translate(context, msgid));
}
// Marks a text for the catalogs where it is only named, in a table: Tr translates it where it is shown.
[[nodiscard]] constexpr const char* TrNoop(const char* msgid) {
    return msgid;
}
// `pattern` with each "{name}" replaced by its value, for translated texts with blanks in them.
[[nodiscard]] std::string Fill(std::string pattern, std::string_view name, std::string_view value);
// A whole number as the language writes it: digits grouped by threes from 10 000 up, with the
// separator the catalog gives ("," in English), so the scores up to 9999 read like the tiles.
[[nodiscard]] std::string Number(long long value);

} // namespace eng
