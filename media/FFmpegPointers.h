/*
 * Gives FFmpeg's C objects std::unique_ptr owners whose deleters call the matching release
 * function, so an early return frees whatever was already acquired. The pointers can be moved but
 * not copied, and a null one runs no deleter.
 */
#pragma once

// Owning pointers for FFmpeg's objects; internal to media/.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

struct FormatContextCloser {
    // Pairs with avformat_open_input: it closes the input as well as freeing the context. FFmpeg
    // nulls the pointer it is given, here just the parameter's copy.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

struct ResampleContextFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using FormatContextPointer = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPointer = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePointer = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPointer = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContextPointer = std::unique_ptr<SwsContext, ScaleContextFreer>;
using ResampleContextPointer = std::unique_ptr<SwrContext, ResampleContextFreer>;
