#pragma once

#include "timeline/XMLTimelineRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Reads the XML match file of a volleyball statistics app (teams, and moments with a start time and key/value tags)
// into the records of the XML timeline import: one row per team, and for every moment with a type an eight-second
// instance on a row named after the type, labelled with team, rotation, substitution and player, plus the same span
// on the team's row. Times count from the earliest moment that does not start in the first second.
//
// Outside input, bounded like the XML timeline reader (maximumFileSize, maximumDepth); element names are matched
// exactly. A file in which no team and no moment is found is of another kind: its result has neither rows nor
// highlights, which the import refuses with its message.
class iStatVBallXMLParser {
public:
    static constexpr std::int64_t maximumFileSize = 256LL * 1024 * 1024;
    static constexpr int maximumDepth = 256;
    // Half the length of an instance, seconds.
    static constexpr double halfSpan = 4;

    struct Outcome {
        XMLTimelineResult result;
        std::optional<QString> error;
    };

    // Reads the file at once; a file that cannot be opened gives neither rows nor highlights, and no error.
    explicit iStatVBallXMLParser(const QString& path);
    // The records; on a parse error the alert is shown first.
    XMLTimelineResult parse();
    const Outcome& outcome() const { return m_outcome; }

    static Outcome read(const QByteArray& bytes);

private:
    QString m_fileName;
    Outcome m_outcome;
};
