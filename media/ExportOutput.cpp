#include "media/ExportOutput.h"

#include "media/DescriptorOutput.h"
#include "media/FormatContext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <mutex>

ExportOutput::~ExportOutput()
{
    if (!format)
        return;
    if (fileOpened && descriptor)
        DescriptorOutput::close(format->pb);
    else if (fileOpened)
        avio_closep(&format->pb);
    avformat_free_context(format);
}

void quietExportEncoders()
{
    // The encoders report their statistics at the information level, a page per export.
    static std::once_flag quietEncoders;
    std::call_once(quietEncoders, [] {
        if (av_log_get_level() > AV_LOG_WARNING)
            av_log_set_level(AV_LOG_WARNING);
    });
}

std::optional<MediaError> exportFailure(MediaErrorCode code, const QString& path, int result)
{
    return MediaError(code, path, ffmpegErrorText(result));
}

std::optional<MediaError> openExportOutput(AVFormatContext*& format, const QString& path, bool mpeg4)
{
    const int result
        = avformat_alloc_output_context2(&format, nullptr, mpeg4 ? "mp4" : "mov", path.toUtf8().constData());
    if (result < 0 || !format)
        return exportFailure(MediaErrorCode::WritingFailed, path, result);
    return std::nullopt;
}

static void setExportMetadata(AVFormatContext* format, const std::vector<ExportSession::MetadataItem>& items)
{
    for (const auto& item : items) {
        const QByteArray value = item.value.toUtf8();
        switch (item.key) {
        case ExportSession::MetadataItem::Key::Title:
            av_dict_set(&format->metadata, "title", value.constData(), 0);
            break;
        case ExportSession::MetadataItem::Key::Description:
            av_dict_set(&format->metadata, "description", value.constData(), 0);
            break;
        case ExportSession::MetadataItem::Key::Software:
            // MPEG-4 files take the tool's name from "encoding_tool", QuickTime movies from "encoder".
            av_dict_set(&format->metadata, "encoder", value.constData(), 0);
            av_dict_set(&format->metadata, "encoding_tool", value.constData(), 0);
            break;
        }
    }
}

// Opens the file, sets the container's tags and writes its header. The software tag is set again after the
// header: the muxer puts its own name there when it starts, and writes the tags only at the end.
std::optional<MediaError> writeExportHeader(ExportOutput& output, const QString& path, bool faststart,
    const std::vector<ExportSession::MetadataItem>& metadata,
    const std::vector<std::pair<QByteArray, QByteArray>>& muxerOptions)
{
    AVFormatContext* format = output.format;
    // A caller may have given the context an output of its own.
    if (!(format->oformat->flags & AVFMT_NOFILE) && !format->pb) {
        const int opened = output.descriptor ? output.descriptor->attach(format)
                                             : avio_open(&format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE);
        if (opened < 0)
            return exportFailure(MediaErrorCode::WritingFailed, path, opened);
        output.fileOpened = true;
    }
    setExportMetadata(format, metadata);
    AVDictionary* options = nullptr;
    // A QuickTime movie keeps a description only among its metadata keys.
    QByteArray flags = std::strcmp(format->oformat->name, "mov") == 0 ? "+use_metadata_tags" : "";
    if (faststart)
        flags += "+faststart";
    if (!flags.isEmpty())
        av_dict_set(&options, "movflags", flags.constData(), 0);
    // Flags of the caller join those above.
    for (const auto& [name, value] : muxerOptions)
        av_dict_set(&options, name.constData(), value.constData(), name == "movflags" ? AV_DICT_APPEND : 0);
    const int result = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (result < 0)
        return exportFailure(MediaErrorCode::WritingFailed, path, result);
    output.headerWritten = true;
    setExportMetadata(format, metadata);
    return std::nullopt;
}

std::optional<MediaError> exportSendAndWrite(AVCodecContext* codec, AVFrame* frame, AVFormatContext* format,
    AVStream* stream, AVPacket* packet, const QString& path)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0 && result != AVERROR_EOF)
        return exportFailure(MediaErrorCode::EncodingFailed, path, result);
    while (true) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return std::nullopt;
        if (result < 0)
            return exportFailure(MediaErrorCode::EncodingFailed, path, result);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0)
            return exportFailure(MediaErrorCode::WritingFailed, path, result);
    }
}
