#include "media/FrameMemoryBudget.h"

#include <algorithm>

FrameMemoryBudget::FrameMemoryBudget(int64_t bytes)
    : m_limit(std::max<int64_t>(0, bytes))
{
}

std::shared_ptr<FrameMemoryBudget> FrameMemoryBudget::standard()
{
    // Never destroyed: decoders on background queues (a field-colour check, say) may still open while the
    // process exits and the statics go.
    static const auto* budget = new std::shared_ptr<FrameMemoryBudget>(std::make_shared<FrameMemoryBudget>());
    return *budget;
}

void FrameMemoryBudget::setLimit(int64_t bytes)
{
    m_limit = std::max<int64_t>(0, bytes);
}

int64_t FrameMemoryBudget::share() const
{
    return limit() / std::max(1, members());
}

FrameMemoryBudget::Member::Member(std::shared_ptr<FrameMemoryBudget> budget)
    : m_budget(budget ? std::move(budget) : FrameMemoryBudget::standard())
{
    ++m_budget->m_members;
}

FrameMemoryBudget::Member::~Member()
{
    setHeldBytes(0);
    --m_budget->m_members;
}

void FrameMemoryBudget::Member::setHeldBytes(int64_t bytes)
{
    m_budget->m_used += bytes - m_held;
    m_held = bytes;
}
