#include "cloud/HeskWindows.h"

namespace {

std::unique_ptr<HeskWindows>& installedHeskWindows()
{
    static std::unique_ptr<HeskWindows> windows;
    return windows;
}

} // namespace

HeskWindows::~HeskWindows() = default;

HeskWindows* HeskWindows::shared()
{
    return installedHeskWindows().get();
}

void HeskWindows::install(std::unique_ptr<HeskWindows> windows)
{
    installedHeskWindows() = std::move(windows);
}
