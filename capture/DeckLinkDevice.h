#pragma once

#include "capture/DeckLinkInputDelegate.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One input mode of a card as the wrapper names it ("1080p25"), with its mode code, picture size and field
// dominance (the API's four-character code: 0 unknown, 'lowr', 'prog', 'psf ', 'uppr').
struct DeckLinkVideoSetting {
    QString name;
    std::uint32_t displayMode = 0;
    int width = 0;
    int height = 0;
    std::uint32_t fieldDominance = 0;
};

// One input of a DeckLink card, as the device wrapper over the run-time loaded DeckLink API offers it. Errors
// are texts of the driver.
class DeckLinkDevice {
public:
    virtual ~DeckLinkDevice() = default;

    virtual std::int64_t topologicalID() const = 0;
    virtual std::int64_t persistentID() const = 0;
    virtual QString modelName() const = 0;
    virtual QString displayName() const = 0;
    virtual bool supportsCapture() const = 0;
    // The input modes the card offers; none for a card that lists none.
    virtual std::vector<DeckLinkVideoSetting> inputVideoSettings() const { return {}; }

    // Held weakly; cleared with null.
    virtual void setInputDelegate(std::weak_ptr<DeckLinkInputDelegate> delegate) = 0;
    virtual std::optional<QString> enableVideoInput(std::uint32_t displayMode, std::uint32_t pixelFormat, std::uint32_t flags)
        = 0;
    // 16-bit integer samples at `sampleRate`.
    virtual std::optional<QString> enableAudioInput(int sampleRate, int channels) = 0;
    virtual void disableVideoInput() = 0;
    virtual void disableAudioInput() = 0;
    virtual std::optional<QString> startStreams() = 0;
    virtual void stopStreams() = 0;
    virtual void flushStreams() = 0;
};

// The topological and persistent IDs in decimal, joined by "-": stable while the wrapper reports the same IDs.
QString deckLinkDeviceIdentifier(const DeckLinkDevice& device);
