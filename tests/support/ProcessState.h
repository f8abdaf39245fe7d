#pragma once
// Puts the process-wide game state back to its start-of-process values, so that every test
// meets a process that has just started.

#include "static/StaticData.h"

namespace test {

inline void ResetProcessState() {
    StaticData::_launch = true;
    StaticData::_isFirstTime = false;
    StaticData::_localdataLoaded = false;
    StaticData::_loadSaved = true;
    StaticData::_session = 0;
    StaticData::_number_of_losses = 0;
    StaticData::_rated = false;
    StaticData::_hasSound = false;
    StaticData::_hasMusic = false;
    StaticData::_currentScore = 0;
    StaticData::_bestScore = {};
    StaticData::_cloud_bestScore = {};
    StaticData::savedgrid = {};
    StaticData::previousgrid.clear();
    StaticData::numberOfCellColor = 0;
    StaticData::themeChosen = 0;
    StaticData::_highContrast = false;
    StaticData::_gridType = 0;
    StaticData::_gridLength = 0;
    StaticData::no_best_score_anim = false;
    StaticData::_current_scene.clear();
}

} // namespace test
