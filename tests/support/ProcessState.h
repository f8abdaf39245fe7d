#pragma once
// Puts the process-wide game state back to its start-of-process values, so that every test
// meets a process that has just started.

#include "static/StaticData.h"

namespace test {

inline void ResetProcessState() {
    StaticData::state = {};
}

} // namespace test
