/*
 * Keeps the codec table of the custom export settings, built once on first use, and looks entries
 * up by title. Callers get a copy of the vector whose pointers lead to the same constant entries
 * each time, so a codec that was found stays valid while the caller holds it.
 */
#include "export/VideoExportCodec.h"

std::vector<std::shared_ptr<const VideoExportCodec>> VideoExportCodecs::all()
{
    static const std::vector<std::shared_ptr<const VideoExportCodec>> codecs = [] {
        using C = VideoExportCodec;
        // The H.264 entries share the type avc1 and differ in title and level: "H.264 High 4.1"
        // goes with H264_High_4_1.
        auto h264 = [](const char* name, const char* level) {
            return std::make_shared<const C>(
                QString::fromUtf8(name), QString::fromLatin1(level), QString::fromLatin1(C::codecTypeH264));
        };
        return std::vector<std::shared_ptr<const C>> {
            h264("H.264 Baseline Auto", C::h264BaselineAutoLevel),
            h264("H.264 Baseline 3.1", C::h264Baseline31),
            h264("H.264 Baseline 4.1", C::h264Baseline41),
            h264("H.264 Main Auto", C::h264MainAutoLevel),
            h264("H.264 Main 3.1", C::h264Main31),
            h264("H.264 Main 3.2", C::h264Main32),
            // There never was a Main 4.0 level to ask for: the entry asks for Main 4.1, as stored titles expect.
            h264("H.264 Main 4.0", C::h264Main41),
            h264("H.264 High Auto", C::h264HighAutoLevel),
            h264("H.264 High 4.0", C::h264High40),
            h264("H.264 High 4.1", C::h264High41),
            std::make_shared<const C>(QStringLiteral("H.265/HEVC"), QString::fromLatin1(C::codecTypeHEVC),
                QString::fromLatin1(C::codecTypeHEVC)),
        };
    }();
    return codecs;
}

std::shared_ptr<const VideoExportCodec> VideoExportCodecs::find(const QString& name)
{
    // Case counts: "h.264 high 4.1" finds nothing.
    for (const auto& codec : all())
        if (codec->name == name)
            return codec;
    return nullptr;
}
