#include "engine/platform/ShareSheet.h"

#include <utility>

#include "engine/platform/DesktopShareSheet.h"

namespace eng {
namespace {

std::unique_ptr<ShareSheet>& Installed() {
    static std::unique_ptr<ShareSheet> sheet;
    return sheet;
}

} // namespace

ShareSheet& ShareSheet::Current() {
    if (!Installed()) Installed() = std::make_unique<DesktopShareSheet>();
    return *Installed();
}

void ShareSheet::Install(std::unique_ptr<ShareSheet> sheet) {
    Installed() = std::move(sheet);
}

} // namespace eng
