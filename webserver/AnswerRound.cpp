#include "webserver/AnswerRound.h"

namespace {
thread_local AnswerRound* t_current = nullptr;
}

AnswerRound::AnswerRound()
{
    if (!t_current) {
        t_current = this;
        m_outermost = true;
    }
}

AnswerRound::~AnswerRound()
{
    if (!m_outermost)
        return;
    // Closed before the writes, so that nothing given while they run waits for a round that has ended.
    t_current = nullptr;
    for (auto& [owner, batch] : m_batches)
        batch->write();
}

AnswerRound* AnswerRound::current()
{
    return t_current;
}

AnswerRound::Batch& AnswerRound::batch(const void* owner, const std::function<std::unique_ptr<Batch>()>& make)
{
    for (auto& [known, batch] : m_batches) {
        if (known == owner)
            return *batch;
    }
    m_batches.emplace_back(owner, make());
    return *m_batches.back().second;
}
