/*
 * Holds shared ownership of open windows, matching them by address when one is dropped, and
 * survives windows that remove themselves while all are being closed.
 */
#include "project/KeptWindowList.h"

#include "platform/Dispatch.h"

#include <algorithm>
#include <utility>

KeptWindowList::~KeptWindowList() = default;

void KeptWindowList::append(std::shared_ptr<ProjectWindows::KeptWindow> window)
{
    if (window)
        m_items.push_back(std::move(window));
}

void KeptWindowList::remove(const ProjectWindows::KeptWindow* window)
{
    const auto found
        = std::find_if(m_items.begin(), m_items.end(), [window](const auto& item) { return item.get() == window; });
    if (found == m_items.end())
        return;
    std::shared_ptr<ProjectWindows::KeptWindow> released = std::move(*found);
    m_items.erase(found);
    runOnMain([released = std::move(released)] {});
}

void KeptWindowList::closeAll()
{
    // Each close takes its window out of the list on its own.
    const auto windows = m_items;
    // Loops over the copy because remove() may erase from m_items meanwhile, which would
    // invalidate iterators.
    for (const auto& window : windows)
        window->close();
    m_items.clear();
}
