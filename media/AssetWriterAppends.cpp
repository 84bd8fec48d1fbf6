// The video inputs' ways in: each picture, as a 32-bit image or as its decoder made it, queued with the admission
// its kind has (an ordinary picture, a second's key frame, the picture that ends the recording).

#include "media/AssetWriter.h"

bool AssetWriter::appendVideo(const QImage& picture, const MediaTime& presentationTime, bool forceKeyFrame)
{
    return appendVideoQueued(picture, nullptr, presentationTime, forceKeyFrame, Admission::queue);
}

bool AssetWriter::appendVideo(
    std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime, bool forceKeyFrame)
{
    return appendDecodedQueued(std::move(decoded), presentationTime, forceKeyFrame, Admission::queue);
}

bool AssetWriter::appendDecodedQueued(
    std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime, bool forceKeyFrame, Admission admission)
{
    if (!decoded)
        throw AssetWriterAppendError("An empty picture cannot be encoded");
    return appendVideoQueued(QImage(), std::move(decoded), presentationTime, forceKeyFrame, admission);
}

bool AssetWriter::appendLastVideo(const QImage& picture, const MediaTime& presentationTime, bool forceKeyFrame)
{
    return appendVideoQueued(picture, nullptr, presentationTime, forceKeyFrame, Admission::beyondDepth);
}

bool AssetWriter::appendLastVideo(
    std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime, bool forceKeyFrame)
{
    return appendDecodedQueued(std::move(decoded), presentationTime, forceKeyFrame, Admission::beyondDepth);
}

bool AssetWriter::appendKeyVideo(const QImage& picture, const MediaTime& presentationTime)
{
    return appendVideoQueued(picture, nullptr, presentationTime, true, Admission::keyReserve);
}

bool AssetWriter::appendKeyVideo(std::shared_ptr<const AVFrame> decoded, const MediaTime& presentationTime)
{
    return appendDecodedQueued(std::move(decoded), presentationTime, true, Admission::keyReserve);
}
