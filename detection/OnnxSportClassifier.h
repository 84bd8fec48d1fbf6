#pragma once

#include "detection/SportClassifier.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

// The sport classifier on an ONNX model run by OpenCV's DNN module. The model takes the input "image", one
// 1 × 3 × 299 × 299 float RGB picture in 0 ... 1, and gives "classLabelProbs", one probability per label of its
// labels file (one label per line, in the model's order).
class OnnxSportClassifier : public SportClassifier {
public:
    static constexpr int inputSide = 299;
    // The model file is outside input: larger ones are refused before they are read.
    static constexpr qint64 maximumModelBytes = qint64(256) << 20;
    static constexpr qint64 maximumLabelsBytes = qint64(1) << 20;

    // "SportsDetector.onnx" and "SportsDetector.labels" among the program's own resources.
    static Expected<std::unique_ptr<OnnxSportClassifier>> loadFromResources();
    // Refuses a model that cannot be read or whose input or output does not fit the labels.
    static Expected<std::unique_ptr<OnnxSportClassifier>> load(const QString& modelPath, const QString& labelsPath);
    // The labels of a labels file: its lines without surrounding blanks, blank lines skipped; an error for a file
    // without labels or with one that is not UTF-8 text.
    static Expected<QStringList> readLabels(const QByteArray& data);

    ~OnnxSportClassifier() override;
    const QStringList& labels() const { return m_labels; }
    Expected<Output> classify(const QImage& frame) override;

private:
    struct Private;
    OnnxSportClassifier(std::unique_ptr<Private> d, QStringList labels);
    std::unique_ptr<Private> d;
    QStringList m_labels;
};
