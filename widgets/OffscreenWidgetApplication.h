#pragma once

// Makes the process's widget application once, on the offscreen platform and with Qt's test paths, for programs
// without a screen that still draw widgets (the report-file fuzzer's chart views). Later calls do nothing.
void startOffscreenWidgetApplication(const char* name);
