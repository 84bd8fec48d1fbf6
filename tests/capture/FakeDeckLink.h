/*
 * Stands in for a DeckLink card and for the browser that lists cards, so that connection code runs
 * without hardware. The input records the modes, audio settings and stream state it is given, and
 * the tests read them back. Enabling and starting succeed at once, and no frame is ever delivered
 * because the delegate is dropped.
 */
#pragma once

#include "capture/DeckLinkDevice.h"
#include "capture/DeckLinkDeviceBrowser.h"

#include <cstdint>
#include <optional>
#include <vector>

// A DeckLink card input at the wrapper's interface (there is no card here): remembers what it was asked.
struct FakeDeckLinkInput final : DeckLinkDevice {
    // The two numbers are joined into the device identifier, here "2-1751"; a test sets a negative
    // value to check that the sign is kept.
    std::int64_t topological = 2;
    std::int64_t persistent = 1751;
    // Empty until audio input is enabled and emptied again when it is disabled, whereas the sample
    // rate keeps its last value.
    std::optional<int> audioChannels;
    std::optional<int> audioSampleRate;
    bool videoEnabled = false;
    bool started = false;
    std::vector<DeckLinkVideoSetting> settings { { QStringLiteral("1080p25"), 0x48703235, 1920, 1080 },
        { QStringLiteral("720p50"), 0x68703530, 1280, 720 } };
    // The display modes video input was enabled with, in order.
    std::vector<std::uint32_t> enabledModes;

    std::int64_t topologicalID() const override { return topological; }
    std::int64_t persistentID() const override { return persistent; }
    QString modelName() const override { return QStringLiteral("DeckLink Mini Recorder"); }
    QString displayName() const override { return QStringLiteral("Mini Recorder"); }
    bool supportsCapture() const override { return true; }
    std::vector<DeckLinkVideoSetting> inputVideoSettings() const override { return settings; }
    void setInputDelegate(std::weak_ptr<DeckLinkInputDelegate>) override { }
    std::optional<QString> enableVideoInput(std::uint32_t displayMode, std::uint32_t, std::uint32_t) override
    {
        // The mode is kept and the other two arguments are ignored. The empty result means no
        // error.
        enabledModes.push_back(displayMode);
        videoEnabled = true;
        return {};
    }
    std::optional<QString> enableAudioInput(int sampleRate, int channels) override
    {
        audioSampleRate = sampleRate;
        audioChannels = channels;
        return {};
    }
    void disableVideoInput() override { videoEnabled = false; }
    void disableAudioInput() override { audioChannels.reset(); }
    std::optional<QString> startStreams() override
    {
        started = true;
        return {};
    }
    void stopStreams() override { started = false; }
    void flushStreams() override { }
};

struct FakeDeckLinkBrowser final : DeckLinkDeviceBrowser {
    // A test may change or reset this at any time; an empty value plays a driver that gives no
    // version.
    std::optional<QString> version = QStringLiteral("12.1");

    void setDelegate(std::weak_ptr<DeckLinkDeviceBrowserDelegate>) override { }
    bool startLookingForInputs() override { return true; }
    void stop() override { }
    void registerDevicesForInput() override { }
    void unregisterDevices() override { }
    // Empty unless a test fills it, so by default the browser lists no card.
    std::vector<std::shared_ptr<DeckLinkDevice>> inputs;

    std::vector<std::shared_ptr<DeckLinkDevice>> devices() const override { return inputs; }
    std::optional<QString> apiVersion() const override { return version; }
};
