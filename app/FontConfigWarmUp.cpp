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

    void finish()
    {
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return done; });
    }
};

namespace {

// The configuration's read, from `start` on; none yet is as good as read.
std::shared_ptr<FontConfigWarmUp::FontDatabaseLoad::State>& configurationRead()
{
    static std::shared_ptr<FontConfigWarmUp::FontDatabaseLoad::State> read;
    return read;
}

} // namespace

void FontConfigWarmUp::start()
{
    // Fontconfig reads its configuration for whoever asks first, but two threads asking at once each read it whole
    // and one copy is thrown away: the font list below waits for this read rather than asking beside it.
    auto read = std::make_shared<FontDatabaseLoad::State>();
    configurationRead() = read;
    startOnThreadPool([read] {
        FcInit();
        read->finish();
    });
}

FontConfigWarmUp::FontDatabaseLoad::FontDatabaseLoad()
    : m_state(std::make_shared<State>())
{
    // Qt's font database is shared by all threads under its own lock: the list of fonts and the fallbacks of a
    // family, matched here, are the main thread's too (a font engine is each thread's own). The font matched is
    // one of the application font's description but its own: a copy would share that font's engine cache, which
    // QFont fills on first use without a lock.
    const QFont font = QGuiApplication::font();
    startOnThreadPool([state = m_state, read = configurationRead(), families = font.families(),
                          size = font.pointSizeF(), weight = font.weight(), style = font.style(),
                          hint = font.styleHint()] {
        if (read)
            read->wait();
        (void)QFontDatabase::families();
        QFont probe(families);
        probe.setPointSizeF(size);
        probe.setWeight(weight);
        probe.setStyle(style);
        probe.setStyleHint(hint);
        (void)QFontMetricsF(probe).height();
        state->finish();
    });
}

FontConfigWarmUp::FontDatabaseLoad::~FontDatabaseLoad()
{
    m_state->wait();
}
