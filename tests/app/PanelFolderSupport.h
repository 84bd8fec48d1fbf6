#pragma once

#include <QDir>

#include <functional>
#include <vector>

// One file panel of a table: the kind of file it opens and how its window or command opens it.
struct PanelOfKind {
    const char* kind;
    std::function<void()> open;
};

// Opens each panel twice from `folder` as the working folder, each time after another panel was last in `folder`:
// at first a panel starts in the documents folder (until a panel of its kind chose in the kind's folder, a
// subfolder of `folder` named after the kind), and a file, package or folder is chosen in the kind's folder; the
// second time each panel starts in its kind's folder and is cancelled.
void expectPanelsFollowTheirKind(const QDir& folder, const std::vector<PanelOfKind>& panels);
