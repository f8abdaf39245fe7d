/*
 * Both calls name the same Installed type pair, so a sheet set by Install is the one Current
 * returns.
 */
#include "engine/platform/ShareSheet.h"

#include <utility>

#include "engine/platform/DesktopShareSheet.h"
#include "engine/platform/Installed.h"

namespace eng {

ShareSheet& ShareSheet::Current() {
    return Installed<ShareSheet, DesktopShareSheet>::Current();
}

void ShareSheet::Install(std::unique_ptr<ShareSheet> sheet) {
    Installed<ShareSheet, DesktopShareSheet>::Install(std::move(sheet));
}

} // namespace eng
