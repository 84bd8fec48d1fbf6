/*
 * Builds the list on the first call and keeps it for later ones, while find compares names with
 * its entries.
 */
#include "export/AudioDataRate.h"

std::vector<std::shared_ptr<const AudioDataRate>> AudioDataRates::all()
{
    static const std::vector<std::shared_ptr<const AudioDataRate>> rates = [] {
        std::vector<std::shared_ptr<const AudioDataRate>> list;
        // Name and value come from one number: 128 gives "128 kbps" and 128000.
        for (const int kbps : { 32, 64, 96, 128, 192, 256, 320 })
            list.push_back(std::make_shared<const AudioDataRate>(QStringLiteral("%1 kbps").arg(kbps), kbps * 1000));
        return list;
    }();
    return rates;
}

std::shared_ptr<const AudioDataRate> AudioDataRates::find(const QString& name)
{
    for (const auto& rate : all())
        if (rate->name == name)
            return rate;
    return nullptr;
}
