#pragma once
// Puts the process-wide game state back to its start-of-process values, so that every test
// meets a process that has just started.

#include "engine/platform/Catalog.h"
#include "static/StaticData.h"

namespace test {

inline void ResetProcessState() {
    StaticData::state = {};
    // The language a process starts in is chosen by its scene; until then it speaks English.
    eng::Catalog::Use("en");
}

} // namespace test
