#pragma once

#include "widgets/SkinnedWindowController.h"

class AboutViewController;

// The about box: a small window around its content, made on first use and kept.
class AboutWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AboutWindowController(QObject* parent = nullptr);

    AboutViewController* contentViewController() const { return m_content; }

private:
    AboutViewController* m_content = nullptr;
};
