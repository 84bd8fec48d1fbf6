#pragma once

#include <memory>

// Loads the desktop's fonts on the application's thread pool. The first window lays out its text before it shows,
// and finding its fonts is most of that: the configuration is read from before the application object is made, and
// the font list and the application font's fallbacks as soon as the start is known to be the instance, while the
// start-up runs on the main thread, so the first window finds them loaded.
namespace FontConfigWarmUp {

// Before the application object: reads the font configuration.
void start();

// Lists the fonts and matches the application font from its making; its end waits for that, as Qt's font database
// is the application object's: made after the application object, it ends before it, however main returns.
class FontDatabaseLoad {
public:
    FontDatabaseLoad();
    ~FontDatabaseLoad();
    FontDatabaseLoad(const FontDatabaseLoad&) = delete;
    FontDatabaseLoad& operator=(const FontDatabaseLoad&) = delete;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace FontConfigWarmUp
