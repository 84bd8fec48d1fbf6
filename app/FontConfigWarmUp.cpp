#include "app/FontConfigWarmUp.h"

#include "platform/ThreadPoolWork.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>

struct FontConfigWarmUp::FontDatabaseLoad::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

void FontConfigWarmUp::start()
{
    // Fontconfig makes its one configuration once, whoever asks first; Qt's font database asks for it again.
    startOnThreadPool([] { FcInit(); });
}

FontConfigWarmUp::FontDatabaseLoad::FontDatabaseLoad()
    : m_state(std::make_shared<State>())
{
    // Qt's font database is shared by all threads under its own lock: the list of fonts and the fallbacks of a
    // family, matched here, are the main thread's too (a font engine is each thread's own). The font matched is
    // one of the application font's description but its own: a copy would share that font's engine cache, which
    // QFont fills on first use without a lock.
    const QFont font = QGuiApplication::font();
    startOnThreadPool([state = m_state, families = font.families(), size = font.pointSizeF(), weight = font.weight(),
                          style = font.style(), hint = font.styleHint()] {
        (void)QFontDatabase::families();
        QFont probe(families);
        probe.setPointSizeF(size);
        probe.setWeight(weight);
        probe.setStyle(style);
        probe.setStyleHint(hint);
        (void)QFontMetricsF(probe).height();
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
}

FontConfigWarmUp::FontDatabaseLoad::~FontDatabaseLoad()
{
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->done; });
}
