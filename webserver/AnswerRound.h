#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The answers one thread gives in a row, collected by their owner (a server's network), which may start writing
// them as they come and writes the rest when the round ends: a new part answers every held playlist request it
// satisfies in one round, so that the network can share the writes among its threads and hand several answers to
// the kernel at once instead of a pair of system calls an answer. Rounds nest; the outermost one ends the writes.
class AnswerRound {
public:
    // What one owner (a server's network) collects in a round; `write` at its end, on the round's thread.
    class Batch {
    public:
        virtual ~Batch() = default;
        virtual void write() = 0;
    };

    AnswerRound();
    ~AnswerRound();
    AnswerRound(const AnswerRound&) = delete;
    AnswerRound& operator=(const AnswerRound&) = delete;

    // The round open on this thread, if any.
    static AnswerRound* current();
    // The batch of `owner` in this round, made by `make` the first time; written in the order first asked for.
    Batch& batch(const void* owner, const std::function<std::unique_ptr<Batch>()>& make);

private:
    bool m_outermost = false;
    std::vector<std::pair<const void*, std::unique_ptr<Batch>>> m_batches;
};
