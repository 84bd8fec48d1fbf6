/*
 * Keeps one fixed table of sample rates, built on the first call, which find searches by name.
 */
#include "export/AudioSampleRate.h"

std::vector<std::shared_ptr<const AudioSampleRate>> AudioSampleRates::all()
{
    // After the name come the rate in Hz and the bit rate limits: 24000 Hz allows 32000 to 128000
    // bit/s.
    static const std::vector<std::shared_ptr<const AudioSampleRate>> rates {
        std::make_shared<const AudioSampleRate>(QStringLiteral("24.000 kHz"), 24000, 32000, 128000),
        std::make_shared<const AudioSampleRate>(QStringLiteral("32.000 kHz"), 32000, 64000, 256000),
        std::make_shared<const AudioSampleRate>(QStringLiteral("44.100 kHz"), 44100, 64000, 320000),
        std::make_shared<const AudioSampleRate>(QStringLiteral("48.000 kHz"), 48000, 64000, 320000),
    };
    return rates;
}

std::shared_ptr<const AudioSampleRate> AudioSampleRates::find(const QString& name)
{
    for (const auto& rate : all())
        if (rate->name == name)
            return rate;
    return nullptr;
}
