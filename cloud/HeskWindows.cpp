#include "cloud/HeskWindows.h"

#include "platform/ApplicationScoped.h"

HeskWindows::~HeskWindows() = default;

HeskWindows* HeskWindows::shared()
{
    return ApplicationScoped<HeskWindows>::get();
}

void HeskWindows::install(std::unique_ptr<HeskWindows> windows)
{
    ApplicationScoped<HeskWindows>::install(std::move(windows));
}
