#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// What an XML timeline reader hands to Timeline::importXML: plain records, every field optional, in the order their
// elements closed in the file.
struct XMLRow {
    std::optional<QString> code;
    // Colour components as written (0 to 65536).
    std::optional<float> R;
    std::optional<float> G;
    std::optional<float> B;
    // A colour the reader made itself; preferred over R, G, B.
    std::optional<QColor> _color;
};

struct XMLLabel {
    std::optional<QString> text;
    std::optional<QString> group;
    // Seconds; a label with a time becomes a timed event.
    std::optional<double> time;
};

struct XMLInstance {
    std::optional<double> start;
    std::optional<double> end;
    std::optional<QString> code;
    std::optional<QString> free_text;
    std::vector<XMLLabel> labels;
};

struct XMLGlobalMarker {
    std::optional<QString> text;
    std::optional<double> time;
};

// The reader's result: an entry the reader did not give is absent (the XML timeline reader gives all three).
struct XMLTimelineResult {
    std::optional<std::vector<XMLRow>> rows;
    std::optional<std::vector<XMLInstance>> highlights;
    std::optional<std::vector<XMLGlobalMarker>> global;
};
