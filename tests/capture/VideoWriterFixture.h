/*
 * Gives each test a temporary project folder, a settable clock and a delegate that records what
 * the writer reports. A test makes the writer, moves the clock before each append, then finishes
 * and reads the movie and its log back from disk. The clock and the source times of samples are
 * separate: the first says when a picture arrives, the second when it was taken.
 */
#pragma once

// The writer and its delegate's events for the video writer's tests, with the sound blocks they feed it.
#include "capture/VideoWriter.h"
#include "capture/RecordingLog.h"
#include "media/FFmpegPointers.h"
#include "services/SystemInformation.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"
#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace recordingprobe;

namespace {

struct WriterEvents final : VideoWriterDelegate {
    // Guards the three lists, while the drop count is atomic and needs no lock.
    std::mutex mutex;
    std::vector<QString> started;
    std::vector<QString> failures;
    std::vector<std::int32_t> rates;
    std::atomic<int> dropped { 0 };
    void pictureDropped() override { ++dropped; }
    void writerStarted(const QString& path) override
    {
        std::lock_guard lock(mutex);
        started.push_back(path);
    }
    void writerFailed(const QString& error) override
    {
        std::lock_guard lock(mutex);
        failures.push_back(error);
    }
    void frameRateChanged(std::int32_t rate) override
    {
        std::lock_guard lock(mutex);
        rates.push_back(rate);
    }
};

// A recording into "<project>/videos" with a clock the test moves and no timer: the test runs the frame check.
struct WriterFixture {
    // Declared before the path, which is initialised from it; the folder and its recording go when
    // the fixture does.
    QTemporaryDir project;
    std::atomic<double> clock { 100.0 };
    std::shared_ptr<WriterEvents> events = std::make_shared<WriterEvents>();
    QString path = project.filePath(QStringLiteral("videos/capture-1.mov"));
    QImage picture { 160, 120, QImage::Format_ARGB32 };

    WriterFixture() { QDir().mkpath(project.filePath(QStringLiteral("videos"))); }

    std::shared_ptr<VideoWriter> make(std::optional<double> rate, std::optional<AudioWriterSettings> audio = {})
    {
        VideoWriter::Options options;
        // Reads the fixture's clock through this, so the fixture must outlive the writer: declare
        // it first.
        options.clock = [this] { return clock.load(); };
        options.frameCheckTimer = false;
        VideoWriterSettings video;
        video.width = 160;
        video.height = 120;
        video.codec = QStringLiteral("avc1");
        video.allowFrameReordering = false;
        picture.fill(Qt::darkCyan);
        return VideoWriter::create(path, rate, video, audio, events, options);
    }

    // With stereo AAC sound at 44.1 kHz.
    std::shared_ptr<VideoWriter> makeWithSound(double rate)
    {
        AudioWriterSettings audio;
        audio.formatID = 0x61616320; // 'aac '
        return make(rate, audio);
    }

    // A frame from the source at `seconds` of its clock, once the encoder takes more.
    bool append(VideoWriter& writer, double seconds)
    {
        // Unknown also ends the wait, so a writer that has not begun its file can get its first
        // picture. A timeout fails the test but still appends.
        EXPECT_TRUE(waitUntil([&] {
            return writer.isReadyForMoreMediaData(true) || writer.fileWriterStatus() == AssetWriter::Status::Unknown;
        }));
        return writer.appendVideoSample({ picture, MediaTime::fromSeconds(seconds, 1000000), MediaTime(1, 25), 0 });
    }

    void finish(VideoWriter& writer)
    {
        std::atomic<int> completions { 0 };
        writer.finish([&] { ++completions; });
        ASSERT_TRUE(waitUntil([&] { return completions.load() > 0; }, 60000));
        // Leaves time for a wrongly repeated completion to arrive before the count is checked.
        spinEventLoop(50);
        EXPECT_EQ(completions.load(), 1);
    }

    QString log() const
    {
        QFile file(RecordingLog::pathFor(path));
        // A log that cannot be opened reads as empty, the same as one without text.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

inline CaptureAudioSample sixChannelBlock(double seconds, int frames)
{
    CaptureAudioSample block;
    block.time = MediaTime::fromSeconds(seconds, 48000);
    block.sampleRate = 48000;
    block.channels = 6;
    block.format = CaptureAudioSample::SampleFormat::int16;
    block.data = QByteArray(frames * 6 * 2, '\0');
    auto* samples = reinterpret_cast<std::int16_t*>(block.data.data());
    // Channels get amplitudes 3000 to 18000, so each can be told apart, and 18000 fits 16 bits.
    // The sign flips every 24 frames: a 48-frame period, 1 kHz at 48000.
    for (int i = 0; i < frames * 6; ++i)
        samples[i] = std::int16_t((i % 6 + 1) * 3000 * ((i / 6) % 48 < 24 ? 1 : -1));
    return block;
}

} // namespace
