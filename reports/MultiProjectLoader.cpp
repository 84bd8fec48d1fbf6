/*
 * Keeps the single installed loader in application-wide storage, where report code fetches it
 * without knowing the project layer that implements it.
 */
#include "reports/MultiProjectLoader.h"

#include "platform/ApplicationScoped.h"

MultiProjectLoader::Project::~Project() = default;

MultiProjectLoader::~MultiProjectLoader() = default;

MultiProjectLoader* MultiProjectLoader::shared()
{
    return ApplicationScoped<MultiProjectLoader>::get();
}

void MultiProjectLoader::install(std::unique_ptr<MultiProjectLoader> loader)
{
    ApplicationScoped<MultiProjectLoader>::install(std::move(loader));
}
