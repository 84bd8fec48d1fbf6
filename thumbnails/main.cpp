// The desktop's thumbnailer for Quorlane's documents. It answers every request at once with no picture, so that
// the desktop shows the document type's icon: it opens no file and writes nothing, and exits with the status a
// thumbnailer gives when it made no thumbnail.
// Usage (the .thumbnailer entry): quorlane-thumbnailer -s <size> <input URI or path> <output path>
#include <cstdio>
#include <cstring>

namespace {

constexpr int noThumbnail = 1;
constexpr int usageError = 2;

} // namespace

int main(int argc, char* argv[])
{
    // Only the arguments' shape is looked at; the input and output are never touched.
    const bool sized = argc == 5 && std::strcmp(argv[1], "-s") == 0;
    const bool plain = argc == 3;
    if (!sized && !plain) {
        std::fprintf(stderr, "usage: quorlane-thumbnailer [-s size] <input> <output>\n");
        return usageError;
    }
    return noThumbnail;
}
