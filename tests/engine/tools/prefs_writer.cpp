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
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CrashVfs.h"
#include "engine/platform/Prefs.h"
#include "engine/tools/SaveRecords.h"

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

int Save(long crashAt) {
    for (int i = 0; i < saverecords::kCommitted; ++i)
        eng::Prefs::SetString(saverecords::CommittedKey(i), saverecords::CommittedValue(i));
    eng::Prefs::SetString("json_history", saverecords::OldHistory());
    eng::Prefs::SetInt("losses", saverecords::kOldLosses);
    crashvfs::Arm(crashAt);
    eng::Prefs::SetString("json_history", saverecords::NewHistory());
    eng::Prefs::SetInt("losses", saverecords::kOldLosses + 1);
    std::printf("points %ld\n", crashvfs::Points());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool save = argc == 5 && std::string(argv[2]) == "save";
    if (argc != 2 && !save) {
        std::fprintf(stderr, "usage: prefs_writer DATA_DIR [save N kill|power]\n");
        return 2;
    }
    if (save) crashvfs::Install(std::string(argv[4]) == "power" ? crashvfs::Mode::Power : crashvfs::Mode::Kill);
    eng::Prefs::Open(argv[1]);
    if (!eng::Prefs::IsPersistent()) {
        std::printf("not persistent\n");
        return 1;
    }
    return save ? Save(std::strtol(argv[3], nullptr, 10)) : KeepWriting();
}
