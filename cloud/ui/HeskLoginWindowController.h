#pragma once

#include "widgets/SkinnedWindowController.h"

class HeskLoginViewController;

// The small window of the browser login: its content is the login view, which starts when the window appears.
class HeskLoginWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit HeskLoginWindowController(QObject* parent = nullptr);

    HeskLoginViewController* loginViewController() const { return m_view; }

private:
    HeskLoginViewController* m_view = nullptr;
};
