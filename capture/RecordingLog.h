#pragma once

#include "media/AssetWriterSettings.h"
#include "services/FileHandlerOutputStream.h"

#include <QString>

#include <memory>
#include <optional>

// The text log of one recording, "<recording file name>.log" in the folder above the recording's folder: the
// header of the machine and the settings, then lines as things happen, dated "yyyy-MM-dd HH.mm.ss.SSSS: ".
// Lines may come from any thread; each is written whole.
class RecordingLog {
public:
    static QString pathFor(const QString& recordingPath);
    // Creates the log empty (replacing one of that name); null when it cannot be opened.
    static std::unique_ptr<RecordingLog> create(const QString& recordingPath);
    // The local time now, with four digits of the second's fraction.
    static QString timestamp();
    static QString settingsText(const VideoWriterSettings& settings);
    static QString settingsText(const AudioWriterSettings& settings);
    // Shortest exact form with at least one decimal: 25 is "25.0".
    static QString rateText(double rate);

    void writeLine(const QString& text, bool dated = true);
    // `expectedFrameRate` only on a constant-rate time line.
    void writeHeader(const VideoWriterSettings& video, std::optional<double> expectedFrameRate,
        const std::optional<AudioWriterSettings>& audio);

private:
    explicit RecordingLog(std::unique_ptr<FileHandlerOutputStream> stream);
    std::unique_ptr<FileHandlerOutputStream> m_stream;
};
