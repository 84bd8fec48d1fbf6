#pragma once

#include "media/ExportSession.h"
#include "media/MediaError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
class DescriptorOutput;

// The movie file an export writes: its container context, opened file and header. Shared by the export session
// and the asset writer.
struct ExportOutput {
    AVFormatContext* format = nullptr;
    bool headerWritten = false;
    bool fileOpened = false;
    // Set before the header: the file is written into this descriptor, never opened by its name.
    std::shared_ptr<DescriptorOutput> descriptor;

    ExportOutput() = default;
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;
    ~ExportOutput();
};

// Keeps the encoders' statistics out of the log.
void quietExportEncoders();
std::optional<MediaError> exportFailure(MediaErrorCode code, const QString& path, int result);
std::optional<MediaError> openExportOutput(AVFormatContext*& format, const QString& path, bool mpeg4);
// Opens the file, sets the container's tags and writes its header; `options` go to the muxer.
std::optional<MediaError> writeExportHeader(ExportOutput& output, const QString& path, bool faststart,
    const std::vector<ExportSession::MetadataItem>& metadata,
    const std::vector<std::pair<QByteArray, QByteArray>>& options = {});
// Sends one frame (null: the end) and writes every packet the encoder gives back.
std::optional<MediaError> exportSendAndWrite(AVCodecContext* codec, AVFrame* frame, AVFormatContext* format,
    AVStream* stream, AVPacket* packet, const QString& path);
