/*
 * Carries a timeline read's start, progress and end to the main thread, where the views get their
 * signals. The atomic flag changes at once in the calling thread, while the other members are
 * touched only in the main-thread blocks. Those hold a QPointer, so a block that runs after the
 * object is gone does nothing.
 */
#include "timeline/TimelineLoadingState.h"

#include "platform/Dispatch.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

TimelineLoadingState::TimelineLoadingState(QObject* parent)
    : QObject(parent)
{
}

TimelineLoadingState::~TimelineLoadingState() = default;

void TimelineLoadingState::setTimelineIsLoading()
{
    m_isLoading = true;
    runOnMain([self = QPointer<TimelineLoadingState>(this)] {
        if (!self)
            return;
        ++self->m_generation;
        self->m_showing = true;
        self->m_progress = 0;
        emit self->loadingStarted();
        emit self->progressChanged(0);
    });
}

void TimelineLoadingState::setTimelineLoadingProgress(double percent)
{
    runOnMain([self = QPointer<TimelineLoadingState>(this), percent] {
        if (self)
            self->showProgress(percent);
    });
}

void TimelineLoadingState::timelineLoadingFinished()
{
    m_isLoading = false;
    runOnMain([self = QPointer<TimelineLoadingState>(this)] {
        if (!self)
            return;
        self->showProgress(100);
        const unsigned generation = self->m_generation;
        // With generation 1 captured here, a start within the 200 ms makes it 2 and this timer
        // does nothing. The flag covers a start whose main-thread block has not run yet.
        QTimer::singleShot(endDelayMs, self.data(), [self, generation] {
            // A read that started meanwhile keeps its overlay.
            if (!self || generation != self->m_generation || self->m_isLoading)
                return;
            self->m_showing = false;
            self->showProgress(0);
            emit self->loadingEnded();
        });
    });
}

void TimelineLoadingState::showProgress(double percent)
{
    m_progress = std::clamp(percent, 0.0, 100.0);
    emit progressChanged(m_progress);
}
