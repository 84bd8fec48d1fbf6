/*
 * Hands out pictures over malloc'ed buffers and takes each buffer back through the image's cleanup
 * function. Idle buffers wait in the pool for the next picture. The pool can go while pictures are
 * still in use; their buffers are then freed directly.
 */
#include "media/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

// The mutex guards free and allocated; limit and bytes are fixed by the constructor. The limit
// caps idle buffers, not those in use.
struct RenderContext::Pool {
    std::mutex mutex;
    std::vector<uchar*> free;
    int allocated = 0;
    int limit = 12;
    size_t bytes = 0;

    ~Pool()
    {
        for (uchar* buffer : free)
            std::free(buffer);
    }
};

namespace {

struct PooledBuffer {
    std::weak_ptr<RenderContext::Pool> pool;
    uchar* data;
};

} // namespace

// Out of the anonymous namespace: it reaches the pool's private type.
static void returnPooledBuffer(void* info);

RenderContext::RenderContext(QSize renderSize, double renderScale, int poolLimit)
    : m_renderSize(renderSize)
    , m_renderScale(renderScale > 0 && std::isfinite(renderScale) ? renderScale : 1.0)
    , m_pool(std::make_shared<Pool>())
{
    // 1920 x 1080 at scale 0.5 gives 960 x 540, thus 960 * 4 * 540 = 2073600 bytes a buffer.
    m_pixelSize = QSize(std::max(1, int(std::lround(renderSize.width() * m_renderScale))),
        std::max(1, int(std::lround(renderSize.height() * m_renderScale))));
    m_pool->limit = std::max(1, poolLimit);
    m_pool->bytes = size_t(m_pixelSize.width()) * 4 * size_t(m_pixelSize.height());
}

RenderContext::~RenderContext() = default;

int RenderContext::allocatedBuffers() const
{
    std::lock_guard lock(m_pool->mutex);
    return m_pool->allocated;
}

QImage RenderContext::newPixelBuffer()
{
    uchar* data = nullptr;
    {
        std::lock_guard lock(m_pool->mutex);
        if (!m_pool->free.empty()) {
            data = m_pool->free.back();
            m_pool->free.pop_back();
        }
    }
    // Allocated outside the lock, so other threads need not wait for malloc; counted only once it
    // succeeded.
    if (!data) {
        data = static_cast<uchar*>(std::malloc(m_pool->bytes));
        if (!data)
            return {};
        std::lock_guard lock(m_pool->mutex);
        ++m_pool->allocated;
    }
    // Owned by the image from here on; returnPooledBuffer deletes it.
    auto* info = new PooledBuffer { m_pool, data };
    return QImage(data, m_pixelSize.width(), m_pixelSize.height(), m_pixelSize.width() * 4, QImage::Format_RGB32,
        &returnPooledBuffer, info);
}

static void returnPooledBuffer(void* info)
{
    auto* buffer = static_cast<PooledBuffer*>(info);
    // The locked pointer keeps the pool alive until the mutex is released.
    if (auto pool = buffer->pool.lock()) {
        std::lock_guard lock(pool->mutex);
        if (int(pool->free.size()) < pool->limit) {
            pool->free.push_back(buffer->data);
        } else {
            --pool->allocated;
            std::free(buffer->data);
        }
    } else {
        std::free(buffer->data);
    }
    delete buffer;
}
