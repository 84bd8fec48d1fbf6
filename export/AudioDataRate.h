#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// One audio bit rate of the custom export settings; the setting "audioExportDataRate" stores its name.
class AudioDataRate {
public:
    AudioDataRate(QString name, std::int32_t rate)
        : name(std::move(name))
        , rate(rate)
    {
    }

    const QString name;
    const std::int32_t rate; // bit/s: the number in the name times 1000
};

// The fixed list of export audio bit rates, as the export pane offers them after "From source".
class AudioDataRates {
public:
    AudioDataRates() = delete;

    // A new list of the shared entries, in menu order.
    static std::vector<std::shared_ptr<const AudioDataRate>> all();
    // The first rate named `name` exactly; null when none is.
    static std::shared_ptr<const AudioDataRate> find(const QString& name);
};
