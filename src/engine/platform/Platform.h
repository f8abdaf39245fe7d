#pragma once
// Small platform services: URL opener, system language, date, version, screen, quitting.

#include <string>

namespace eng::Platform {

// Opens a page in the system browser; a failure is logged and never fatal. Only http and https
// pages are opened; a headless run only records the request.
void OpenURL(const std::string& url);
// The last page OpenURL accepted (empty when none), for tests that follow a link.
[[nodiscard]] std::string LastRequestedURL();
// Language of the system as a lower-case ISO 639 code ("fr", "el", "sh" ...), "en" when unknown.
[[nodiscard]] std::string SystemLanguage();
// Country part of the system locale ("FR"), empty when unknown.
[[nodiscard]] std::string SystemCountry();
// Current date in UTC, "yyyy-MM-dd".
[[nodiscard]] std::string UtcDateText();
// The application's version text (from the build).
[[nodiscard]] std::string VersionText();
// Screen (window) size in pixels.
[[nodiscard]] int ScreenWidth();
[[nodiscard]] int ScreenHeight();
// Quit as the player would: the pause hook runs first, then the loop ends after this frame.
void Quit();
// Temporary cache folder of the application (created on demand), ending with '/'.
[[nodiscard]] std::string CacheFolder();
// Data folder of the application, ending with '/'; empty for a run that keeps its data in memory.
[[nodiscard]] std::string DataFolder();
// Called by Engine::Init with the folder it chose (empty for an in-memory run).
void SetDataFolder(std::string folder);
// The per-user data folder, ending with '/': $XDG_DATA_HOME/tesk/, else ~/.local/share/tesk/
// (an empty or relative XDG variable counts as unset); empty when there is no home folder.
[[nodiscard]] std::string UserDataFolder();
// UserDataFolder(), after moving there once the saves an earlier version kept in Tesk/Tesk/ under
// the same base. A store already in the new folder is never replaced: the earlier one is then left
// alone. Should the move fail, the earlier folder is returned, so nothing is lost.
[[nodiscard]] std::string PrepareUserDataFolder();

} // namespace eng::Platform
