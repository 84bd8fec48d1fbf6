/*
 * Counts steady-clock seconds from the first call, which fixes the origin for later ones.
 */
#include "platform/MediaClock.h"

#include <chrono>

double currentMediaTime()
{
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}
