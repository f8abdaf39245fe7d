/*
 * Logs a text only when inserting it into the set succeeds, so repeats stay silent.
 */
#include "engine/render/RenderLog.h"

#include "engine/core/Log.h"

namespace eng {

void WarnOnce::operator()(const std::string& what) {
    if (warned_.insert(what).second) Log::Warn("renderer: " + what);
}

} // namespace eng
