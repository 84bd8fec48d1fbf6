/*
 * Lets libavformat write a movie through a duplicated file descriptor by giving it I/O callbacks
 * built on pread, pwrite and fstat. attach empties the file, installs the writing context and
 * hooks the muxer's open and close callbacks, so that a later reopen for reading gets a second
 * context with its own Cursor over the same descriptor. Both kinds of context end in
 * DescriptorOutput::close, which frees what openOver allocated. The object must outlive the
 * muxer's reopens, since the format keeps a pointer to its descriptor.
 */
#include "media/DescriptorOutput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int bufferBytes = 64 * 1024;

// One output or reopen: the descriptor and its own position, so that a reopen reading the file leaves the
// writer's place alone.
struct Cursor {
    int descriptor;
    int64_t position = 0;
};

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* cursor = static_cast<Cursor*>(opaque);
    while (true) {
        const ssize_t done = ::pread(cursor->descriptor, buffer, size_t(size), cursor->position);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return AVERROR(errno);
        // pread gives 0 at the end of the file, which libavformat must see as AVERROR_EOF and not
        // as a read of no bytes.
        if (done == 0)
            return AVERROR_EOF;
        cursor->position += done;
        return int(done);
    }
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int writePacket(void* opaque, const uint8_t* buffer, int size)
#else
int writePacket(void* opaque, uint8_t* buffer, int size)
#endif
{
    auto* cursor = static_cast<Cursor*>(opaque);
    int written = 0;
    // pwrite may take fewer bytes than asked: if a block of 65536 begins at position 0 and the
    // first call takes 40000, the next writes the remaining 25536 from position 40000.
    while (written < size) {
        const ssize_t done = ::pwrite(cursor->descriptor, buffer + written, size_t(size - written), cursor->position);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return AVERROR(errno);
        written += int(done);
        cursor->position += done;
    }
    return written;
}

int64_t seekTo(void* opaque, int64_t offset, int whence)
{
    auto* cursor = static_cast<Cursor*>(opaque);
    struct stat status {};
    // AVSEEK_FORCE is a flag that may be set beside the whence value, so it is masked out before
    // the comparison. AVSEEK_SIZE reports the size and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return ::fstat(cursor->descriptor, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    case SEEK_SET:
        cursor->position = offset;
        return cursor->position;
    case SEEK_CUR:
        cursor->position += offset;
        return cursor->position;
    case SEEK_END:
        if (::fstat(cursor->descriptor, &status) != 0)
            return AVERROR(errno);
        cursor->position = int64_t(status.st_size) + offset;
        return cursor->position;
    default:
        return AVERROR(EINVAL);
    }
}

AVIOContext* openOver(int descriptor, bool write)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferBytes));
    if (!buffer)
        return nullptr;
    auto* cursor = new Cursor { descriptor };
    AVIOContext* pb = avio_alloc_context(
        buffer, bufferBytes, write ? 1 : 0, cursor, write ? nullptr : readPacket, write ? writePacket : nullptr, seekTo);
    if (!pb) {
        av_free(buffer);
        delete cursor;
    }
    return pb;
}

// The muxer reopens its own file by name to read it back; only that name is served, from the descriptor.
int reopen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags, AVDictionary**)
{
    auto* output = static_cast<int*>(format->opaque);
    if (!output || (flags & AVIO_FLAG_WRITE) || !url || !format->url || std::strcmp(url, format->url) != 0)
        return AVERROR(EPERM);
    *pb = openOver(*output, false);
    return *pb ? 0 : AVERROR(ENOMEM);
}

int closeReopened(AVFormatContext*, AVIOContext* pb)
{
    DescriptorOutput::close(pb);
    return 0;
}

} // namespace

std::shared_ptr<DescriptorOutput> DescriptorOutput::duplicate(int descriptor)
{
    const int copy = descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0)
        return nullptr;
    return std::shared_ptr<DescriptorOutput>(new DescriptorOutput(copy));
}

DescriptorOutput::~DescriptorOutput()
{
    ::close(m_descriptor);
}

int DescriptorOutput::attach(AVFormatContext* format)
{
    // A second try of the same export writes the file again from its start.
    if (::ftruncate(m_descriptor, 0) != 0)
        return AVERROR(errno);
    format->pb = openOver(m_descriptor, true);
    if (!format->pb)
        return AVERROR(ENOMEM);
    format->opaque = &m_descriptor;
    format->io_open = reopen;
    format->io_close2 = closeReopened;
    return 0;
}

void DescriptorOutput::close(AVIOContext*& pb)
{
    if (!pb)
        return;
    // Flushing comes first: it may still call writePacket, which needs the cursor.
    avio_flush(pb);
    delete static_cast<Cursor*>(pb->opaque);
    // The buffer is taken from the context, as libavformat may have replaced the one openOver
    // allocated; avio_context_free doesn't free it.
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    pb = nullptr;
}
