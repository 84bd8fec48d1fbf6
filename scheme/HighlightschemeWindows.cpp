/*
 * Forwards the window implementation to and from application-scoped storage: install() hands over
 * ownership, while shared() gives out a plain pointer.
 */
#include "scheme/HighlightschemeWindows.h"

#include "platform/ApplicationScoped.h"

HighlightschemeWindows::~HighlightschemeWindows() = default;

HighlightschemeWindows* HighlightschemeWindows::shared()
{
    return ApplicationScoped<HighlightschemeWindows>::get();
}

void HighlightschemeWindows::install(std::unique_ptr<HighlightschemeWindows> windows)
{
    ApplicationScoped<HighlightschemeWindows>::install(std::move(windows));
}
