#include "platform/FreshLargeBlocks.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>

namespace {

#if defined(__GLIBC__)
std::size_t mappedBlocks()
{
    return mallinfo2().hblks;
}

// What an encoder asking for huge pages allocates: 2 MiB aligned, 1.75 MiB.
void* encoderBuffer()
{
    return memalign(std::size_t(2) << 20, std::size_t(7) << 18);
}
#endif

// A large block freed would have made the allocator serve the encoder's next buffers from that reused memory.
TEST(FreshLargeBlocksTest, anEncodersBufferIsMappedAfreshAfterLargeBlocksWereFreed)
{
    if (!mapLargeBlocksFresh())
        GTEST_SKIP() << "the allocator has no such setting here";
#if defined(__GLIBC__)
    void* freed = std::malloc(std::size_t(24) << 20);
    ASSERT_NE(freed, nullptr);
    std::memset(freed, 1, std::size_t(24) << 20);
    std::free(freed);
    for (int buffer = 0; buffer < 3; ++buffer) {
        const std::size_t before = mappedBlocks();
        void* made = encoderBuffer();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(mappedBlocks(), before + 1) << "buffer " << buffer;
        std::free(made);
    }
    // A 1080p picture of 4:2:0 planes is still served from the heap's memory.
    const std::size_t before = mappedBlocks();
    void* picture = std::malloc(1920 * 1080 * 3 / 2);
    EXPECT_EQ(mappedBlocks(), before);
    std::free(picture);
    EXPECT_TRUE(mapLargeBlocksFresh());
#endif
}

} // namespace
