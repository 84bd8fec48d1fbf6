#pragma once

#include "reports/VP.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

// The "Color", "Opacity" and "Label" blocks: a copy of the input with one field replaced; the last of a chain wins.
// Each is built only with an input and its required parameter.
class VPColor : public VP {
public:
    // "color": a colour value.
    static std::unique_ptr<VPColor> make(std::shared_ptr<VPData> record, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    QColor color;
};

class VPOpacity : public VP {
public:
    // "opacity": any number (a saved 1.0 reads back as the integer 1); not clamped.
    static std::unique_ptr<VPOpacity> make(std::shared_ptr<VPData> record, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    double opacity = 1.0;
};

class VPLabel : public VP {
public:
    // "label": a text, also an empty one.
    static std::unique_ptr<VPLabel> make(std::shared_ptr<VPData> record, const QVariantMap& params);
    std::shared_ptr<VPData> evaluate() override;

    QString label;
};
