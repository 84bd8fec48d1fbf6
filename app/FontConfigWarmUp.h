#pragma once

// Loads the desktop's font configuration on the application's thread pool. The first window lays out its text
// before it shows, and reading the configuration is most of that: started before the application object, it is
// read while the display is opened and the start-up runs, so the first window finds it loaded.
namespace FontConfigWarmUp {

void start();

} // namespace FontConfigWarmUp
