#pragma once

#include "video/ui/PlayerViewCustom.h"

// The quick view's player. While a preview plays, its key monitor (an application event filter) turns Space,
// wherever the focus is, into closing the preview's window; the key goes no further, so no other player toggles.
// A text field keeps its spaces, and every other key passes. Like its base it never takes the focus. Main thread
// only.
class QuickViewPlayerView : public PlayerViewCustom {
    Q_OBJECT
public:
    explicit QuickViewPlayerView(QWidget* parent = nullptr);
    ~QuickViewPlayerView() override;

    // Installs the monitor; one already installed is removed first, so there is never more than one.
    virtual void startKeyMonitor();
    virtual void stopKeyMonitor();
    bool isKeyMonitorInstalled() const { return m_monitor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_monitor = false;
};
