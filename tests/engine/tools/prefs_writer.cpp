// Helper for the store's kill test: writes "k0", "k1", ... into the store in the folder given as
// its argument, one set per transaction, and prints each key's number on its own line once the set
// has returned. It never stops by itself: the test kills it in the middle of the writes, and every
// number it printed names a value that must still be in the file.
#include <cstdio>
#include <string>

#include "engine/platform/Prefs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_writer DATA_DIR\n");
        return 2;
    }
    eng::Prefs::Open(argv[1]);
    if (!eng::Prefs::IsPersistent()) {
        std::printf("not persistent\n");
        return 1;
    }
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
