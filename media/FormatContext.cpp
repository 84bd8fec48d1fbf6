#include "media/FormatContext.h"

#include <QFile>
#include <QFileInfo>

Expected<FormatContextPointer, MediaError> openFormatContext(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return MediaError(MediaErrorCode::FileNotFound, path);
    if (info.isFile() && info.size() == 0)
        return MediaError(MediaErrorCode::EmptyFile, path);

    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (result < 0)
        return MediaError(MediaErrorCode::UnreadableFile, path, ffmpegErrorText(result));
    FormatContextPointer context(raw);
    result = avformat_find_stream_info(context.get(), nullptr);
    if (result < 0)
        return MediaError(MediaErrorCode::UnreadableFile, path, ffmpegErrorText(result));
    return context;
}
