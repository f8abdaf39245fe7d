#pragma once
// Which language the game speaks: the command line's (--lang) for scripts and tests, else the one
// the player chose in the settings (stored under "language"), else the system's.

#include <string>

class LanguageChoice {
public:
    // The language code to speak now ("fr", "sh", "en" ...), by the order above.
    [[nodiscard]] static std::string Resolve();
    // The player's stored choice, empty for "as the system" (an unknown stored code counts as that).
    [[nodiscard]] static std::string Stored();
    // Speaks the resolved language from now on.
    static void Apply();
    // The player's choice (empty: as the system): stored at once and spoken from now on, over --lang.
    static void Choose(const std::string& code);
};
