#include "scheme/HighlightschemeWindows.h"

namespace {

std::unique_ptr<HighlightschemeWindows>& installedSchemeWindows()
{
    static std::unique_ptr<HighlightschemeWindows> windows;
    return windows;
}

} // namespace

HighlightschemeWindows::~HighlightschemeWindows() = default;

HighlightschemeWindows* HighlightschemeWindows::shared()
{
    return installedSchemeWindows().get();
}

void HighlightschemeWindows::install(std::unique_ptr<HighlightschemeWindows> windows)
{
    installedSchemeWindows() = std::move(windows);
}
