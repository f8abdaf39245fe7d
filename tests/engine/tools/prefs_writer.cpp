// Helper for the store's crash tests, run in a process of its own.
//
//   prefs_writer DATA_DIR
//     writes "k0", "k1", ... into the store in DATA_DIR, one set per transaction, and prints each
//     key's number on its own line once the set has returned. It never stops by itself: the test
//     kills it in the middle of the writes, and every number it printed names a value that must
//     still be in the file.
//
//   prefs_writer DATA_DIR save N kill|power
//     stores a few records, then saves the game's two records (the history text, then the loss
//     count) through a file layer that ends the process just before its Nth write, sync or delete
//     (exit code 77); "power" also undoes every write not yet synced, as a power cut would. With
//     N = 0 nothing ends the process and the number of write points of the save is printed.
//
//   prefs_writer DATA_DIR batch N kill|power
//     the same save as "save", its two records written in one batch.
//
//   prefs_writer DATA_DIR first N kill|power
//     a first start in an empty DATA_DIR as the game makes it: the store opened in a batch, the
//     records loaded, the install date set, the batch ended; the cut counts from the opening on.
//
//   prefs_writer DATA_DIR game N kill|power
//     the same for the game's own save: the records are loaded, a 4x4 game is saved, then an 8x8
//     game that ends in a loss is saved (history record, then loss count) with the cut at point N.
//     With N = 0 the history text before and after that save are printed too.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashVfs.h"
#include "engine/platform/Prefs.h"
#include "engine/tools/SaveRecords.h"
#include "static/SaveManager.h"
#include "static/StaticData.h"

namespace {

int KeepWriting() {
    for (int i = 0;; ++i) {
        const std::string key = "k" + std::to_string(i);
        // Alternate the two kinds of value, and replace one key over and over, so that inserts,
        // updates and deletes are all cut by the kill.
        if (i % 2 == 0)
            eng::Prefs::SetInt(key, i);
        else
            eng::Prefs::SetString(key, "v" + std::to_string(i));
        eng::Prefs::SetInt("last", i);
        eng::Prefs::DeleteKey("scratch");
        eng::Prefs::SetInt("scratch", i);
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

int Save(long crashAt, bool batch) {
    for (int i = 0; i < saverecords::kCommitted; ++i)
        eng::Prefs::SetString(saverecords::CommittedKey(i), saverecords::CommittedValue(i));
    eng::Prefs::SetString("json_history", saverecords::OldHistory());
    eng::Prefs::SetInt("losses", saverecords::kOldLosses);
    crashvfs::Arm(crashAt);
    if (batch) eng::Prefs::BeginBatch();
    eng::Prefs::SetString("json_history", saverecords::NewHistory());
    eng::Prefs::SetInt("losses", saverecords::kOldLosses + 1);
    if (batch) eng::Prefs::EndBatch();
    std::printf("points %ld\n", crashvfs::Points());
    return 0;
}

int FirstStart(const char* folder, long crashAt) {
    crashvfs::Arm(crashAt);
    eng::Prefs::Open(folder, true);
    if (!eng::Prefs::IsPersistent()) return 1;
    SaveManager::Load();
    SaveManager::SaveInstallDate("2026-12-26");
    eng::Prefs::EndBatch();
    std::printf("points %ld\n", crashvfs::Points());
    return 0;
}

int SaveGame(long crashAt) {
    for (int i = 0; i < saverecords::kCommitted; ++i)
        eng::Prefs::SetString(saverecords::CommittedKey(i), saverecords::CommittedValue(i));
    SaveManager::Load();
    StaticData::state.boardType = 0;
    StaticData::state.savedBoards[0] = "2-0-0-4-0-0-0-0-0-0-0-0-0-0-0-2-12";
    StaticData::state.bestScore[0] = 12;
    SaveManager::SaveGame(true, false);
    const std::string before = eng::Prefs::GetString("json_history");
    StaticData::state.boardType = 3;
    std::string board;
    for (int k = 0; k < 64; ++k)
        board += std::to_string(1 << (1 + k % 30)) + "-";
    StaticData::state.savedBoards[3] = board + "2000000";
    StaticData::state.bestScore[3] = 2000000;
    crashvfs::Arm(crashAt);
    SaveManager::SaveGame(true, true);
    std::printf("points %ld\nbefore %s\nafter %s\n", crashvfs::Points(), before.c_str(),
                eng::Prefs::GetString("json_history").c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 5 ? argv[2] : "";
    const bool save = what == "save" || what == "game" || what == "batch" || what == "first";
    if (argc != 2 && !save) {
        std::fprintf(stderr, "usage: prefs_writer DATA_DIR [save|batch|first|game N kill|power]\n");
        return 2;
    }
    if (save) crashvfs::Install(std::string(argv[4]) == "power" ? crashvfs::Mode::Power : crashvfs::Mode::Kill);
    if (what == "first") return FirstStart(argv[1], std::strtol(argv[3], nullptr, 10));
    eng::Prefs::Open(argv[1]);
    if (!eng::Prefs::IsPersistent()) {
        std::printf("not persistent\n");
        return 1;
    }
    if (!save) return KeepWriting();
    const long crashAt = std::strtol(argv[3], nullptr, 10);
    return what == "game" ? SaveGame(crashAt) : Save(crashAt, what == "batch");
}
