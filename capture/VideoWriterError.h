#pragma once

#include <QString>

// The live feed's failure.
enum class VideoWriterError { problemWithSegmentedData };

QString localizedDescription(VideoWriterError error);
