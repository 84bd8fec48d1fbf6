#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// One limit in bytes for the decoded frames kept by all the players of a window: every decoder that
// keeps frames is a member and keeps at most an equal share of the limit, so a second or third angle
// shrinks the rings of the others instead of adding to them. Thread-safe.
class FrameMemoryBudget {
public:
    // Three 4K angles keep about ten frames each (12 MB a frame), one 1080p player about 130 frames.
    static constexpr int64_t defaultBytes = int64_t(384) << 20;

    explicit FrameMemoryBudget(int64_t bytes = defaultBytes);
    // The budget of players that were given none.
    static std::shared_ptr<FrameMemoryBudget> standard();

    int64_t limit() const { return m_limit.load(std::memory_order_relaxed); }
    void setLimit(int64_t bytes);
    // Bytes the members hold now.
    int64_t usedBytes() const { return m_used.load(std::memory_order_relaxed); }
    int members() const { return m_members.load(std::memory_order_relaxed); }
    // What one member may keep.
    int64_t share() const;

    // A member's place in the budget: it reports what it holds and leaves when destroyed.
    class Member {
    public:
        explicit Member(std::shared_ptr<FrameMemoryBudget> budget);
        ~Member();
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

        int64_t share() const { return m_budget->share(); }
        void setHeldBytes(int64_t bytes);
        int64_t heldBytes() const { return m_held; }

    private:
        std::shared_ptr<FrameMemoryBudget> m_budget;
        int64_t m_held = 0;
    };

private:
    std::atomic<int64_t> m_limit;
    std::atomic<int64_t> m_used { 0 };
    std::atomic<int> m_members { 0 };
};
