#pragma once

#include "project/ProjectWindows.h"

#include <memory>
#include <vector>

// The windows of one kind a document keeps open (its event viewers), each until it closes. Main thread.
class KeptWindowList {
public:
    KeptWindowList() = default;
    ~KeptWindowList();
    KeptWindowList(const KeptWindowList&) = delete;
    KeptWindowList& operator=(const KeptWindowList&) = delete;

    const std::vector<std::shared_ptr<ProjectWindows::KeptWindow>>& items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }
    void append(std::shared_ptr<ProjectWindows::KeptWindow> window);
    // Drops exactly that entry. It is released on a later turn: its window is still closing.
    void remove(const ProjectWindows::KeptWindow* window);
    // Closes every window and empties the list.
    void closeAll();

private:
    std::vector<std::shared_ptr<ProjectWindows::KeptWindow>> m_items;
};
