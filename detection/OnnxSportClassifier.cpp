#include "detection/OnnxSportClassifier.h"

#include "services/Bundle.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <exception>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace {

const char* const inputName = "image";
const char* const outputName = "classLabelProbs";

Expected<QByteArray> readLimited(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() > limit)
        return Error(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit));
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit)
        return Error(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit));
    return data;
}

// The picture as the model's input blob: scaled to the input side with area interpolation, RGB, 0 ... 1. The
// channels are reordered before the scaling, which treats each channel alike: the same values, a quarter less of
// the costly scaling (no alpha).
cv::Mat inputBlob(const QImage& frame)
{
    const QImage picture = frame.convertToFormat(QImage::Format_RGB32);
    // QImage's 32-bit pixels are blue, green, red, alpha in memory.
    const cv::Mat bgra(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
        static_cast<size_t>(picture.bytesPerLine()));
    cv::Mat rgb;
    cv::cvtColor(bgra, rgb, cv::COLOR_BGRA2RGB);
    constexpr int side = OnnxSportClassifier::inputSide;
    cv::Mat scaled;
    cv::resize(rgb, scaled, cv::Size(side, side), 0, 0, cv::INTER_AREA);
    // One plane a channel, each byte times 1/255 in single precision (the values OpenCV's blobFromImage gives,
    // in one pass through a table where it takes several).
    static const std::array<float, 256> unit = [] {
        std::array<float, 256> values {};
        for (int value = 0; value < 256; ++value)
            values[static_cast<size_t>(value)] = float(value) * float(1.0 / 255.0);
        return values;
    }();
    const int shape[] = { 1, 3, side, side };
    cv::Mat blob(4, shape, CV_32F);
    float* planes[] = { blob.ptr<float>(0, 0), blob.ptr<float>(0, 1), blob.ptr<float>(0, 2) };
    for (int y = 0; y < side; ++y) {
        const uchar* line = scaled.ptr<uchar>(y);
        for (int x = 0; x < side; ++x) {
            for (int channel = 0; channel < 3; ++channel)
                *planes[channel]++ = unit[line[3 * x + channel]];
        }
    }
    return blob;
}

} // namespace

struct OnnxSportClassifier::Private {
    cv::dnn::Net net;

    Expected<std::vector<float>> run(const cv::Mat& blob)
    {
        try {
            net.setInput(blob, inputName);
            const cv::Mat output = net.forward(outputName);
            const cv::Mat values = output.reshape(1, 1);
            std::vector<float> result(values.total());
            for (size_t index = 0; index < values.total(); ++index)
                result[index] = values.at<float>(0, static_cast<int>(index));
            return result;
        } catch (const std::exception& exception) {
            return Error(QString::fromUtf8(exception.what()));
        }
    }
};

OnnxSportClassifier::OnnxSportClassifier(std::unique_ptr<Private> d, QStringList labels)
    : d(std::move(d))
    , m_labels(std::move(labels))
{
}

OnnxSportClassifier::~OnnxSportClassifier() = default;

Expected<std::unique_ptr<OnnxSportClassifier>> OnnxSportClassifier::loadFromResources()
{
    const std::optional<QString> model = Bundle::pathForResource(QStringLiteral("SportsDetector"), QStringLiteral("onnx"));
    const std::optional<QString> labels
        = Bundle::pathForResource(QStringLiteral("SportsDetector"), QStringLiteral("labels"));
    if (!model || !labels)
        return Error(QStringLiteral("No SportsDetector.onnx with SportsDetector.labels among the resources"));
    return load(*model, *labels);
}

Expected<QStringList> OnnxSportClassifier::readLabels(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return Error(QStringLiteral("The labels are not UTF-8 text"));
    QStringList labels;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString label = line.trimmed();
        if (!label.isEmpty())
            labels.append(label);
    }
    if (labels.isEmpty())
        return Error(QStringLiteral("The labels file names no label"));
    return labels;
}

Expected<std::unique_ptr<OnnxSportClassifier>> OnnxSportClassifier::load(
    const QString& modelPath, const QString& labelsPath)
{
    const Expected<QByteArray> labelData = readLimited(labelsPath, maximumLabelsBytes);
    if (!labelData)
        return labelData.error();
    Expected<QStringList> labels = readLabels(*labelData);
    if (!labels)
        return labels.error();
    const Expected<QByteArray> model = readLimited(modelPath, maximumModelBytes);
    if (!model)
        return model.error();

    auto d = std::make_unique<Private>();
    try {
        d->net = cv::dnn::readNetFromONNX(model->constData(), static_cast<size_t>(model->size()));
    } catch (const std::exception& exception) {
        // OpenCV's errors are caught as what they derive from: its own type's information would be the one piece
        // of the library that the executable refers to at start (OpenCV is bound at its first call).
        return Error(QStringLiteral("%1 is no readable ONNX model: %2")
                         .arg(modelPath, QString::fromUtf8(exception.what())));
    }
    if (d->net.empty())
        return Error(QStringLiteral("%1 is no readable ONNX model").arg(modelPath));
    // One run over a black picture checks the input's name and shape and the output's length before the model
    // is used.
    QImage black(inputSide, inputSide, QImage::Format_RGB32);
    black.fill(Qt::black);
    const Expected<std::vector<float>> probe = d->run(inputBlob(black));
    if (!probe)
        return Error(QStringLiteral("%1 does not take \"image\" 1 × 3 × %2 × %2 to \"classLabelProbs\": %3")
                         .arg(modelPath)
                         .arg(inputSide)
                         .arg(probe.error().localizedDescription()));
    if (probe->size() != static_cast<size_t>(labels->size()))
        return Error(QStringLiteral("%1 gives %2 probabilities for %3 labels")
                         .arg(modelPath)
                         .arg(probe->size())
                         .arg(labels->size()));
    return std::unique_ptr<OnnxSportClassifier>(new OnnxSportClassifier(std::move(d), std::move(*labels)));
}

Expected<SportClassifier::Output> OnnxSportClassifier::classify(const QImage& frame)
{
    if (frame.isNull())
        return Error(QStringLiteral("No picture"));
    Expected<std::vector<float>> values = d->run(inputBlob(frame));
    if (!values)
        return values.error();
    if (values->size() != static_cast<size_t>(m_labels.size()))
        return Error(QStringLiteral("%1 probabilities for %2 labels").arg(values->size()).arg(m_labels.size()));
    Output output;
    output.reserve(values->size());
    for (size_t index = 0; index < values->size(); ++index)
        output.push_back({ m_labels[static_cast<qsizetype>(index)], (*values)[index] });
    return output;
}
