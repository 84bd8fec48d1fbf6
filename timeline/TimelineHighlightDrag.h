#pragma once

#include <QByteArray>
#include <QVariantList>

#include <optional>

// The timeline's drag of highlights ("com.Quorlane.timelineHighlight"): a count, then one keyed archive of each
// highlight's dictionary, which names its project under "document". A drag may come from another process, so the
// count is bounded, every archive is read with the allow-list of property-list types and URLs, and an archive that
// does not read as a dictionary is left out.
class TimelineHighlightDrag {
public:
    static constexpr quint32 maximumHighlights = 1'000'000;

    // The dictionaries in drag order, without "imagePath" (a highlight's pictures stay its project's); none when
    // the data is no such drag.
    static std::optional<QVariantList> dictionaries(const QByteArray& data);
};
