#pragma once

#include "platform/Error.h"

#include <QString>

// Why an export job ended without a file.
enum class VideoExporterError {
    ExporterStuck,
    FileNotFound,
    IncorrectDuration,
};

QString localizedDescription(VideoExporterError error);
using VideoExporterFailure = CodedError<VideoExporterError>;
