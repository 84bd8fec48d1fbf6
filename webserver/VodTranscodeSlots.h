#pragma once

#include <QHashFunctions>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

// At most two on-demand transcoders of one project run at once; the others wait their turn in the order they
// asked. Any thread.
class VodTranscodeSlots {
public:
    static constexpr int perProject = 2;
    // Held while a transcoder runs; letting it go starts the next one waiting.
    using Slot = std::shared_ptr<void>;

    static VodTranscodeSlots& shared();

    // Runs `start` with a slot now or once one is free, on the thread that freed it.
    void acquire(const QString& project, std::function<void(Slot slot)> start);
    int running(const QString& project) const;

private:
    struct Project {
        int running = 0;
        std::deque<std::function<void(Slot)>> waiting;
    };
    Slot makeSlot(const QString& project);
    void release(const QString& project);

    mutable std::mutex m_lock;
    std::unordered_map<QString, Project> m_projects;
};
