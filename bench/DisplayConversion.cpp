// The two ways a decoded YUV picture can reach the video pane at its size: threaded swscale slices into RGB32 (what
// the player does), or the three planes uploaded as textures and converted and scaled by a shader (OpenGL; here
// Mesa's software renderer). Both report the process's CPU time per picture, since both spread their work over
// threads. Pictures are 1080p and 4K noisy test frames made by the ffmpeg program; the pane is 1280 x 720.
// The shader path needs an OpenGL platform: run under xvfb-run with QT_QPA_PLATFORM=xcb.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

constexpr QSize pane(1280, 720);
// The loops cycle through these, so consecutive conversions read different picture data.
constexpr int pictureCount = 6;

QSize sourceSize(int64_t source)
{
    return source == 0 ? QSize(1920, 1080) : QSize(3840, 2160);
}

// `pictureCount` planar 4:2:0 pictures of noisy test video, made once per size.
const std::vector<QByteArray>& pictures(int64_t source)
{
    // One slot per size, so `source` must be 0 or 1.
    static std::vector<QByteArray> made[2];
    std::vector<QByteArray>& result = made[source];
    // A failed attempt leaves the slot empty, so the next call tries again; callers treat an empty
    // result as a reason to skip.
    if (!result.empty())
        return result;
    static QTemporaryDir folder;
    const QSize size = sourceSize(source);
    const QString path = folder.filePath(QStringLiteral("pictures-%1.yuv").arg(source));
    QProcess ffmpeg;
    // The generated source lasts one second at 30 frames per second, and the first six frames are
    // kept. Raw video has no headers, so the pictures lie back to back in the file.
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=s=%1x%2:r=30:d=1,noise=alls=10:allf=t+u").arg(size.width()).arg(size.height()),
            "-frames:v", QString::number(pictureCount), "-pix_fmt", "yuv420p", "-f", "rawvideo", path });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // A full-size Y plane plus two planes of a quarter of its size make 1.5 bytes per pixel: 1920
    // x 1080 gives 3,110,400 bytes.
    const qint64 bytes = qint64(size.width()) * size.height() * 3 / 2;
    for (int index = 0; index < pictureCount; ++index)
        result.push_back(file.read(bytes));
    return result;
}

// User plus system time of all threads in this process. The ffmpeg child process is not counted by
// RUSAGE_SELF.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void reportCpu(benchmark::State& state, double cpuStart)
{
    // The lower bound of 1 keeps the division defined when no iteration ran. For example, 0.3 s of
    // CPU time over 100 pictures is reported as 3 ms.
    const double perPicture = (processCpuSeconds() - cpuStart) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["cpu_ms_per_picture"] = perPicture * 1000;
}

using ScaleContext = std::unique_ptr<SwsContext, decltype(&sws_freeContext)>;
using Frame = std::unique_ptr<AVFrame, void (*)(AVFrame*)>;

// Sets only the size and format; the frame has no pixel memory yet. The caller either allocates it
// with `av_frame_get_buffer`, which needs these fields set, or points the planes at existing data.
Frame makeFrame(QSize size, AVPixelFormat format)
{
    Frame frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    frame->width = size.width();
    frame->height = size.height();
    frame->format = format;
    return frame;
}

// Returns null when swscale rejects the settings, so callers must check the result. The options
// have to be set before `sws_init_context`, which builds the scaler from them.
ScaleContext makeScaler(QSize from, AVPixelFormat fromFormat, QSize to, AVPixelFormat toFormat, int64_t threads)
{
    ScaleContext context(sws_alloc_context(), &sws_freeContext);
    av_opt_set_int(context.get(), "srcw", from.width(), 0);
    av_opt_set_int(context.get(), "srch", from.height(), 0);
    av_opt_set_int(context.get(), "src_format", fromFormat, 0);
    av_opt_set_int(context.get(), "dstw", to.width(), 0);
    av_opt_set_int(context.get(), "dsth", to.height(), 0);
    av_opt_set_int(context.get(), "dst_format", toFormat, 0);
    av_opt_set_int(context.get(), "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(context.get(), "threads", threads, 0);
    // Only a conversion to RGB needs the colour matrix: BT.709 coefficients, limited-range input
    // (0) and full-range output (1). Brightness stays 0, and contrast and saturation are 1.0,
    // written as 1 << 16 in 16.16 fixed point. A YUV to YUV step skips this.
    if (sws_init_context(context.get(), nullptr, nullptr) < 0)
        context.reset();
    else if (toFormat == AV_PIX_FMT_RGB32)
        sws_setColorspaceDetails(context.get(), sws_getCoefficients(SWS_CS_ITU709), 0,
            sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    return context;
}

// Threaded swscale into the pane's size, set up as the player sets it up (bilinear, RGB32, BT.709), in one step
// or in two: scaled in YUV, then converted at the pane's size (swscale's SIMD converter without scaling).
void BM_SwscaleToPane(benchmark::State& state)
{
    const auto& source = pictures(state.range(0));
    if (source.empty()) {
        state.SkipWithError("ffmpeg made no pictures");
        return;
    }
    const QSize size = sourceSize(state.range(0));
    const bool twoSteps = state.range(2) == 2;
    ScaleContext first
        = makeScaler(size, AV_PIX_FMT_YUV420P, pane, twoSteps ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB32, state.range(1));
    // Source and target are both pane-sized here, so this step only converts; the scaling is done
    // by `first`.
    ScaleContext second = twoSteps ? makeScaler(pane, AV_PIX_FMT_YUV420P, pane, AV_PIX_FMT_RGB32, state.range(1))
                                   : ScaleContext(nullptr, &sws_freeContext);
    if (!first || (twoSteps && !second)) {
        state.SkipWithError("no swscale context");
        return;
    }
    // Gets no buffer of its own: the loop points its planes at the stored pictures, which outlive
    // it.
    Frame in = makeFrame(size, AV_PIX_FMT_YUV420P);
    Frame between = makeFrame(pane, AV_PIX_FMT_YUV420P);
    Frame out = makeFrame(pane, AV_PIX_FMT_RGB32);
    // The targets are allocated once, before the CPU clock is read, so the loop reuses their
    // memory.
    av_frame_get_buffer(between.get(), 64);
    av_frame_get_buffer(out.get(), 64);
    const double cpuStart = processCpuSeconds();
    int index = 0;
    for (auto _ : state) {
        auto* data = reinterpret_cast<const uint8_t*>(source[std::size_t(index++ % pictureCount)].constData());
        // Fills in plane pointers and line sizes without copying. Alignment 1 matches the tightly
        // packed file: for 1080p the line sizes are 1920, 960 and 960.
        av_image_fill_arrays(in->data, in->linesize, data, AV_PIX_FMT_YUV420P, size.width(), size.height(), 1);
        if (twoSteps) {
            sws_scale_frame(first.get(), between.get(), in.get());
            sws_scale_frame(second.get(), out.get(), between.get());
        } else {
            sws_scale_frame(first.get(), out.get(), in.get());
        }
        benchmark::DoNotOptimize(out->data[0][0]);
    }
    reportCpu(state, cpuStart);
}
// Twelve combinations: two sizes, three thread counts and one or two steps. Real time decides the
// iteration count, because the calling thread's CPU time would miss the work of swscale's other
// threads.
BENCHMARK(BM_SwscaleToPane)
    ->ArgNames({ "source", "threads", "steps" })
    ->ArgsProduct({ { 0, 1 }, { 1, 2, 4 }, { 1, 2 } })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Flips the vertical axis, because the first row of the uploaded data is at texture coordinate 0:
// position y = 1 maps to 0 and y = -1 maps to 1.
const char* vertexShader = R"(#version 130
in vec2 position;
out vec2 texturePoint;
void main() {
    texturePoint = vec2((position.x + 1.0) / 2.0, (1.0 - position.y) / 2.0);
    gl_Position = vec4(position, 0.0, 1.0);
})";

// Limited-range BT.709 to RGB.
const char* fragmentShader = R"(#version 130
in vec2 texturePoint;
out vec4 color;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
void main() {
    float y = 1.164383 * (texture(planeY, texturePoint).r - 0.062745);
    float u = texture(planeU, texturePoint).r - 0.501961;
    float v = texture(planeV, texturePoint).r - 0.501961;
    color = vec4(y + 1.792741 * v, y - 0.213249 * u - 0.532909 * v, y + 2.112402 * u, 1.0);
})";

// The three planes uploaded into textures and drawn into a pane-sized frame buffer; glFinish waits for the
// renderer, as a displayed frame would.
void BM_ShaderToPane(benchmark::State& state)
{
    const auto& source = pictures(state.range(0));
    if (source.empty()) {
        state.SkipWithError("ffmpeg made no pictures");
        return;
    }
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) {
        state.SkipWithError("no OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        return;
    }
    QOpenGLExtraFunctions* gl = context.extraFunctions();
    // The renderer's name goes into the result, so a software renderer can be told from a graphics
    // card when reading it.
    state.SetLabel(reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)));
    QOpenGLShaderProgram program;
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader)
        || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader) || !program.link()) {
        state.SkipWithError(qPrintable(program.log()));
        return;
    }
    QOpenGLFramebufferObject target(pane);
    const QSize size = sourceSize(state.range(0));
    // The U and V planes have half the width and height of Y: 960 x 540 for a 1080p picture.
    const QSize planeSizes[3] = { size, size / 2, size / 2 };
    GLuint textures[3];
    gl->glGenTextures(3, textures);
    for (int plane = 0; plane < 3; ++plane) {
        gl->glBindTexture(GL_TEXTURE_2D, textures[plane]);
        // Reserves storage once with no data; the loop then replaces the contents without
        // allocating again. GL_R8 gives one byte per sample, read as 0 to 1 in the shader.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, planeSizes[plane].width(), planeSizes[plane].height(), 0, GL_RED,
            GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, which these textures lack, and sampling
        // them with it would not return the picture. Linear filtering also does the scaling to the
        // pane.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // Plane rows follow each other without padding, so any row width must be accepted; the default
    // expects rows to start at multiples of 4 bytes.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Four corners in triangle strip order that cover the whole target. The attribute array refers
    // to this memory at each draw, so it must live until the loop ends.
    const GLfloat quad[] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    program.bind();
    // The values are texture unit numbers, not texture names, and match GL_TEXTURE0 + plane in the
    // loop. The program must be bound when they are set.
    program.setUniformValue("planeY", 0);
    program.setUniformValue("planeU", 1);
    program.setUniformValue("planeV", 2);
    const int position = program.attributeLocation("position");
    program.enableAttributeArray(position);
    program.setAttributeArray(position, quad, 2);
    target.bind();
    gl->glViewport(0, 0, pane.width(), pane.height());

    // Read after the shaders are built and the textures reserved, so that setup cost is left out.
    const double cpuStart = processCpuSeconds();
    int index = 0;
    for (auto _ : state) {
        const char* data = source[std::size_t(index++ % pictureCount)].constData();
        qsizetype offset = 0;
        for (int plane = 0; plane < 3; ++plane) {
            gl->glActiveTexture(GL_TEXTURE0 + plane);
            gl->glBindTexture(GL_TEXTURE_2D, textures[plane]);
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, planeSizes[plane].width(), planeSizes[plane].height(), GL_RED,
                GL_UNSIGNED_BYTE, data + offset);
            // Moves on to the next plane in the same buffer. For 1080p, Y starts at 0, U at
            // 2,073,600 and V at 2,592,000.
            offset += qsizetype(planeSizes[plane].width()) * planeSizes[plane].height();
        }
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl->glFinish();
    }
    reportCpu(state, cpuStart);
    target.release();
    // Deleted while the context is still current, as OpenGL calls need one.
    gl->glDeleteTextures(3, textures);
    context.doneCurrent();
}
BENCHMARK(BM_ShaderToPane)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
