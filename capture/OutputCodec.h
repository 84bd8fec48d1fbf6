#pragma once

#include <QString>

#include <memory>
#include <vector>

// A video codec of recordings and of the live feed. The two objects are shared and never change.
class OutputCodec {
public:
    static constexpr const char* codecTypeH264 = "avc1";
    static constexpr const char* codecTypeHEVC = "hvc1";

    OutputCodec(QString name, QString codec)
        : name(std::move(name))
        , codec(std::move(codec))
    {
    }

    const QString name; // display name, and the text connections store
    const QString codec; // the writer's four-character codec type

    const QString& localizedName() const { return name; }
    bool isHEVC() const { return codec == QLatin1String(codecTypeHEVC); }
};

class OutputCodecs {
public:
    OutputCodecs() = delete;

    // "H.264/AVC", then "H.265/HEVC"; the same objects on every call.
    static std::vector<std::shared_ptr<const OutputCodec>> all();
    // The codec whose name equals `name`; null when none does.
    static std::shared_ptr<const OutputCodec> find(const QString& name);
};
