#pragma once

#include <QString>

#include <memory>
#include <vector>

// One video codec of the custom export settings: for H.264 `setting` is the profile and level the encoder is
// asked for; for HEVC it is the codec type itself.
class VideoExportCodec {
public:
    static constexpr const char* codecTypeH264 = "avc1";
    static constexpr const char* codecTypeHEVC = "hvc1";

    // Profile levels; "Auto" leaves the level to the encoder.
    static constexpr const char* h264BaselineAutoLevel = "H264_Baseline_AutoLevel";
    static constexpr const char* h264Baseline31 = "H264_Baseline_3_1";
    static constexpr const char* h264Baseline41 = "H264_Baseline_4_1";
    static constexpr const char* h264MainAutoLevel = "H264_Main_AutoLevel";
    static constexpr const char* h264Main31 = "H264_Main_3_1";
    static constexpr const char* h264Main32 = "H264_Main_3_2";
    static constexpr const char* h264Main41 = "H264_Main_4_1";
    static constexpr const char* h264HighAutoLevel = "H264_High_AutoLevel";
    static constexpr const char* h264High40 = "H264_High_4_0";
    static constexpr const char* h264High41 = "H264_High_4_1";

    VideoExportCodec(QString name, QString setting, QString codec)
        : name(std::move(name))
        , setting(std::move(setting))
        , codec(std::move(codec))
    {
    }

    const QString name;
    const QString setting;
    const QString codec;
};

// The fixed list of video export codecs, as the export pane offers them.
class VideoExportCodecs {
public:
    VideoExportCodecs() = delete;

    // A new list of the shared entries, in menu order.
    static std::vector<std::shared_ptr<const VideoExportCodec>> all();
    // The first codec named `name` exactly; null when none is.
    static std::shared_ptr<const VideoExportCodec> find(const QString& name);
};
