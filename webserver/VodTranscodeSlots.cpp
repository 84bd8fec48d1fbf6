/*
 * Counts the running transcoders of each project and queues the callers above the limit. A slot is
 * a shared pointer whose deleter calls `release`, which hands the place to the first one waiting.
 */
#include "webserver/VodTranscodeSlots.h"

VodTranscodeSlots& VodTranscodeSlots::shared()
{
    static VodTranscodeSlots instance;
    return instance;
}

VodTranscodeSlots::Slot VodTranscodeSlots::makeSlot(const QString& project)
{
    // A shared pointer runs its deleter even for a null pointer, so the last copy to go releases
    // the place.
    return Slot(nullptr, [this, project](void*) { release(project); });
}

void VodTranscodeSlots::acquire(const QString& project, std::function<void(Slot)> start)
{
    {
        std::lock_guard lock(m_lock);
        Project& entry = m_projects[project];
        if (entry.running >= perProject) {
            entry.waiting.push_back(std::move(start));
            return;
        }
        ++entry.running;
    }
    // Outside the lock: `start` may let its slot go at once, and `release` takes the same mutex.
    start(makeSlot(project));
}

void VodTranscodeSlots::release(const QString& project)
{
    std::function<void(Slot)> next;
    {
        std::lock_guard lock(m_lock);
        const auto found = m_projects.find(project);
        if (found == m_projects.end())
            return;
        if (found->second.waiting.empty()) {
            if (--found->second.running == 0)
                m_projects.erase(found);
            return;
        }
        // `running` stays as it is, since the place passes straight on.
        next = std::move(found->second.waiting.front());
        found->second.waiting.pop_front();
    }
    next(makeSlot(project));
}

int VodTranscodeSlots::running(const QString& project) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_projects.find(project);
    return found == m_projects.end() ? 0 : found->second.running;
}
