#pragma once

#include "widgets/SkinnedWindowController.h"

// The controller of the application-update window. The window floats above the document windows; its content is
// the update view of the shell, set by whoever opens the window. Main thread only.
class AutoUpdateWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AutoUpdateWindowController(QWidget* content = nullptr, QObject* parent = nullptr);
};
