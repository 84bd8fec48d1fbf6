#pragma once

#include <QElapsedTimer>

#include <functional>

class QObject;
class QTimer;

// Shows what changes in quick succession at most once a frame: asked a frame or more after it last ran, it runs at
// once; asked sooner, once at the end of that frame, however often it was asked meanwhile. Main thread only.
class OncePerFrame {
public:
    static constexpr int frameMs = 16;

    // `run` is called while `owner` lives.
    OncePerFrame(QObject* owner, std::function<void()> run);

    void request();
    // Runs at once, in place of a run still due.
    void runNow();
    // Forgets a run still due.
    void cancel();
    bool isDue() const;

private:
    QTimer* m_timer = nullptr;
    QElapsedTimer m_sinceRun;
    std::function<void()> m_run;
};
