#pragma once

#include <QImage>
#include <QSize>

#include <memory>

// Where a compositor's output pictures come from: opaque RGB32 images of the render size times the render scale,
// taken from a pool and given back to it when the last copy of the picture is released, so that playback does
// not allocate a large picture per frame. Any thread.
class RenderContext {
public:
    RenderContext(QSize renderSize, double renderScale = 1.0, int poolLimit = 12);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The composition's render size; pictures are this size times renderScale (at least 1 x 1).
    QSize renderSize() const { return m_renderSize; }
    double renderScale() const { return m_renderScale; }
    QSize pixelSize() const { return m_pixelSize; }

    // A picture of pixelSize(), its contents undefined; null when the memory is not there.
    QImage newPixelBuffer();
    // Pictures allocated and not yet freed (in the pool or in use).
    int allocatedBuffers() const;

    // The pool's state, shared with the pictures handed out (they outlive the context).
    struct Pool;

private:
    QSize m_renderSize;
    double m_renderScale;
    QSize m_pixelSize;
    std::shared_ptr<Pool> m_pool;
};
