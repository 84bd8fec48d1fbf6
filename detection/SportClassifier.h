#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QImage>
#include <QString>

#include <vector>

// The sport probabilities of one still frame. Implementations need not be thread-safe: the detector asks one
// frame at a time.
class SportClassifier {
public:
    struct LabelProbability {
        QString label; // a raw value of SportDetectorType, or any other label the model knows
        double probability = 0;
    };
    using Output = std::vector<LabelProbability>;

    virtual ~SportClassifier();
    virtual Expected<Output> classify(const QImage& frame) = 0;
};
