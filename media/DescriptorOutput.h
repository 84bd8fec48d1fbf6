#pragma once

#include <memory>

struct AVFormatContext;
struct AVIOContext;

// A muxer's output written into a file the application opened itself (a temporary it created exclusively),
// never by reopening its name: the name could by then be a link another user put there. The muxer's own reopen of
// its file (to move the index to the front) is served from the same descriptor.
class DescriptorOutput {
public:
    // Takes a duplicate of `descriptor`; an invalid one gives nothing.
    static std::shared_ptr<DescriptorOutput> duplicate(int descriptor);
    ~DescriptorOutput();
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Empties the file and gives `format` an output over it (and its reopens); a negative FFmpeg error otherwise.
    int attach(AVFormatContext* format);
    // Ends the output `attach` gave (`pb` is set to null).
    static void close(AVIOContext*& pb);

private:
    explicit DescriptorOutput(int descriptor)
        : m_descriptor(descriptor)
    {
    }

    int m_descriptor;
};
