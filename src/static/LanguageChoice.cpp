#include "static/LanguageChoice.h"

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Catalog.h"
#include "engine/platform/Platform.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"

namespace {

bool Known(const std::string& code) {
    const std::vector<std::string> codes = eng::Catalog::Languages();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

std::string LanguageChoice::Stored() {
    const std::string code = SaveManager::StoredLanguage();
    if (code.empty() || Known(code)) return code;
    // A store from a later version, or damaged: the system's language is a sound fallback, and the
    // entry stays as it is until the player chooses again.
    eng::Log::Warn("language: the stored language \"" + code + "\" is not one the game speaks; using the system's");
    return "";
}

std::string LanguageChoice::Resolve() {
    if (!StaticData::state.languageChosen && eng::Engine::HasCurrent() &&
        !eng::Engine::Current().config().language.empty())
        return eng::Engine::Current().config().language;
    if (std::string stored = Stored(); !stored.empty()) return stored;
    return eng::Catalog::ForSystemLanguage(eng::Platform::SystemLanguage());
}

void LanguageChoice::Apply() {
    eng::Catalog::Use(Resolve());
}

void LanguageChoice::Choose(const std::string& code) {
    StaticData::state.languageChosen = true;
    SaveManager::SaveLanguage(code);
    Apply();
}
