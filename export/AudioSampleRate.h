#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One audio sample rate of the custom export settings, with the bit rates the encoder allows at it (bit/s).
class AudioSampleRate {
public:
    AudioSampleRate(QString name, std::int32_t rate, std::int32_t lowestDataRate, std::int32_t highestDataRate)
        : name(std::move(name))
        , rate(rate)
        , lowestDataRate(lowestDataRate)
        , highestDataRate(highestDataRate)
    {
    }

    const QString name;
    const std::int32_t rate;
    const std::int32_t lowestDataRate;
    const std::int32_t highestDataRate;
};

// The fixed list of export sample rates, as the export pane offers them after "From source".
class AudioSampleRates {
public:
    AudioSampleRates() = delete;

    // A new list of the shared entries, in menu order.
    static std::vector<std::shared_ptr<const AudioSampleRate>> all();
    // The first rate named `name` exactly; null when none is.
    static std::shared_ptr<const AudioSampleRate> find(const QString& name);
};
