#include "reports/MultiProjectLoader.h"

namespace {

std::unique_ptr<MultiProjectLoader>& installedLoader()
{
    static std::unique_ptr<MultiProjectLoader> loader;
    return loader;
}

} // namespace

MultiProjectLoader::Project::~Project() = default;

MultiProjectLoader::~MultiProjectLoader() = default;

MultiProjectLoader* MultiProjectLoader::shared()
{
    return installedLoader().get();
}

void MultiProjectLoader::install(std::unique_ptr<MultiProjectLoader> loader)
{
    installedLoader() = std::move(loader);
}
