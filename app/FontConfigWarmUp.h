#pragma once

// Loads the desktop's fonts on the application's thread pool. The first window lays out its text before it shows,
// and finding its fonts is most of that: the configuration is read from before the application object is made, and
// the font list and the application font's fallbacks as soon as it is, while the display is opened and the start-up
// runs on the main thread, so the first window finds them loaded.
namespace FontConfigWarmUp {

// Before the application object: reads the font configuration.
void start();
// Once the application object is made: lists the fonts and matches the application font.
void loadFontDatabase();

} // namespace FontConfigWarmUp
