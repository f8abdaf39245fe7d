// StaticData has only inline static members; this file keeps the one-class-per-pair layout and
// makes sure the header compiles on its own.
#include "static/StaticData.h"
