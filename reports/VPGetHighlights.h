#pragma once

#include "reports/VP.h"

#include <QVariantMap>

// The "Highlights" block: below the Timeline block the highlights of one row of the data source inside the report
// window (every highlight for the empty name), further down those of the record that carry the name exactly.
class VPGetHighlights : public VP {
public:
    // Nothing when "name" is missing or not a text. `record` may be null.
    static std::unique_ptr<VPGetHighlights> make(std::shared_ptr<VPData> record, const QVariantMap& params);

    std::shared_ptr<VPData> evaluate() override;

    QString highlightName;
};
