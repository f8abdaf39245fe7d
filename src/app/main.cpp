// tesk: the command line, the engine start and the scene registration.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/RecordCommands.h"
#include "engine/core/Engine.h"
#include "engine/core/QuitSignals.h"
#include "engine/frame/Script.h"
#include "engine/platform/FrameHost.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "global/OnlineService.h"
#include "scene/Autoplayer.h"
#include "scene/Scenes.h"
#include "static/StaticData.h"

namespace {

constexpr double kDrainSeconds = 3.0;

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::fprintf(stderr, "tesk: %s\n\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (cl->showHelp) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (cl->showVersion) {
        std::printf("tesk %s\n", eng::Platform::VersionText().c_str());
        return 0;
    }

    if (!CheckPaths(*cl, error)) {
        std::fprintf(stderr, "tesk: %s\n", error.c_str());
        return 2;
    }

    // The commands on the recorded games run without the game.
    const int recordCommands =
        (cl->replayPath.empty() ? 0 : 1) + (cl->exportStatsPath.empty() ? 0 : 1) + (cl->exportGamePath.empty() ? 0 : 1);
    if (recordCommands > 1) {
        std::fprintf(stderr, "tesk: --replay, --export-stats and --export-game go one at a time\n");
        return 2;
    }
    // Nothing to save before the game starts: these end at once when asked to (even when started as
    // a background job, which inherits SIGINT ignored).
    eng::QuitSignals::EndAtOnce();
    if (!cl->replayPath.empty()) return ReplayGameFile(cl->replayPath);
    if (!cl->exportStatsPath.empty()) return ExportStats(cl->config.dataDir, cl->exportStatsPath);
    if (!cl->exportGamePath.empty()) return ExportGame(cl->config.dataDir, cl->exportGameId, cl->exportGamePath);
    if (cl->autoplayRules)
        return RunRuleAutoplay(cl->autoplayGames, cl->autoplayType, cl->config.seed.value_or(std::random_device{}()));

    // Read the script before opening anything, so a bad one fails fast.
    std::optional<eng::Script> script;
    if (!cl->config.scriptPath.empty()) {
        script = eng::Script::Load(cl->config.scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "tesk: script error: %s\n", error.c_str());
            return 2;
        }
    }

    // The online leaderboard of this run: --server, else TESK_SERVER (a bad address there is told
    // and ignored: the game plays offline).
    StaticData::state.onlineServer = cl->server;
    if (const char* env = std::getenv("TESK_SERVER"); cl->server.empty() && env && *env) {
        if (eng::HttpClient::IsServiceUrl(env))
            StaticData::state.onlineServer = env;
        else
            std::fprintf(stderr,
                         "tesk: TESK_SERVER is not a leaderboard address (http://HOST:PORT); playing offline\n");
    }

    // In the browser the page's frames go on after main returns: there the engine is never ended.
    auto owned = std::make_unique<eng::Engine>(cl->config);
    eng::Engine& engine = *owned;
    RegisterScenes(engine);
    if (!engine.Init()) return 1;
    // Without a window nobody would see the notice: a folder another game process plays on is refused.
    if (cl->config.headless && eng::Prefs::Kept() == eng::Prefs::Keeping::FolderInUse) {
        std::fprintf(stderr, "tesk: the data folder %s is in use by another Tesk process; close it first\n",
                     eng::Prefs::TroubleFile().c_str());
        return 2;
    }
    // Quitting gives the outbox a few seconds to reach the service; what is left is sent next time.
    const auto drained = [](int code) {
        if (OnlineService::instance) OnlineService::instance->Drain(kDrainSeconds);
        return code;
    };
    if (script) return drained(script->RunToEnd(engine));
    if (cl->autoplayGames > 0) {
        Autoplayer::Options o;
        o.games = cl->autoplayGames;
        o.type = cl->autoplayType;
        Autoplayer player(engine, o, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        return drained(player.Run());
    }
    if (eng::FrameHost::Paces()) {
        const int code = engine.Run();
        (void)owned.release();
        return code;
    }
    return drained(engine.Run());
}
