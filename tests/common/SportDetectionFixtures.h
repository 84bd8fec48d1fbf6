#pragma once

#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

// The files of the sport detection tests: a tiny ONNX classifier made with python3-onnx (the mean colour of the
// picture decides: red, green and blue each push one label) with its labels file, and plain colour videos.
namespace SportDetectionFixtures {

inline QStringList rawSportLabels()
{
    return { "Default", "Soccer", "Basketball", "Field Hockey", "Ice Hockey", "American Football", "Baseball",
        "Table Tennis", "Tennis", "Badminton", "Volleyball", "Beach Volleyball", "Rugby", "Handball", "Netball",
        "Water Polo" };
}

// The model in `folder` as "SportsDetector.onnx", its labels as "SportsDetector.labels"; false when python3
// with onnx is missing. `pushed` are the label indexes that red, green and blue raise.
inline bool writeModel(const QString& folder, const std::array<int, 3>& pushed, const QStringList& labels = rawSportLabels(),
    int outputs = -1)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { sourceDir() + QStringLiteral("/tests/detection/make_sport_model.py"),
            QDir(folder).filePath(QStringLiteral("SportsDetector.onnx")),
            QString::number(outputs < 0 ? labels.size() : outputs), QString::number(pushed[0]),
            QString::number(pushed[1]), QString::number(pushed[2]) });
    if (!python.waitForFinished(scaledMs(60000)) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        return false;
    QFile file(QDir(folder).filePath(QStringLiteral("SportsDetector.labels")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(labels.join(QLatin1Char('\n')).toUtf8() + "\n");
    return true;
}

inline QString modelPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("SportsDetector.onnx"));
}

inline QString labelsPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("SportsDetector.labels"));
}

// `seconds` of one colour at one frame a second, 64 × 36 (or `size`).
inline QString colourVideo(const QString& colour, double seconds, const QString& size = QStringLiteral("64x36"))
{
    return MediaFixtures::generated(QStringLiteral("colour-%1-%2-%3.mp4").arg(colour).arg(seconds).arg(size),
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=%2:r=1:d=%3").arg(colour, size).arg(seconds), "-c:v",
            "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p" });
}

} // namespace SportDetectionFixtures

#define SKIP_WITHOUT_SPORT_MODEL(folder, ...)                                                                          \
    do {                                                                                                               \
        if (!SportDetectionFixtures::writeModel(folder, __VA_ARGS__))                                                  \
            GTEST_SKIP() << "python3 with onnx is missing";                                                            \
    } while (false)
