#pragma once

#include <QObject>

#include <atomic>

// Whether a project is reading a timeline file into its timeline, and how far it got. The timeline pane observes
// the signals: it shows its loading overlay with the progress and disables the timeline tabs from loadingStarted
// until loadingEnded, so that no second switch can begin meanwhile.
//
// The three operations may be called from any thread: the flag changes at once, the signals are emitted on the
// main thread. The end of the loading state reaches the views 0.2 s after timelineLoadingFinished, and only while
// this object (owned by its project) still exists.
class TimelineLoadingState : public QObject {
    Q_OBJECT
public:
    static constexpr int endDelayMs = 200;

    explicit TimelineLoadingState(QObject* parent = nullptr);
    ~TimelineLoadingState() override;

    bool timelineIsLoading() const { return m_isLoading.load(); }
    // The value last shown, 0 to 100 (main thread).
    double progress() const { return m_progress; }
    // True from loadingStarted until loadingEnded (main thread).
    bool isShowingLoading() const { return m_showing; }

    void setTimelineIsLoading();
    // Clamped to 0…100. After the end of loading it only sets the value; it never shows the overlay again.
    void setTimelineLoadingProgress(double percent);
    void timelineLoadingFinished();

signals:
    // The overlay appears with the progress at 0 and the tabs are disabled.
    void loadingStarted();
    void progressChanged(double percent);
    // The overlay is hidden, the tabs enabled, the progress back at 0.
    void loadingEnded();

private:
    void showProgress(double percent);

    std::atomic<bool> m_isLoading { false };
    double m_progress = 0;
    bool m_showing = false;
    // Counts the starts, so that the delayed end of an earlier read does not end a later one.
    unsigned m_generation = 0;
};
