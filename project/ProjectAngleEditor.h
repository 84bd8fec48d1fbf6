#pragma once

// The angle editor open on a project, as the project's angles know it: told after a video was added to the
// project while it is open, so that its working copy takes the video in and its previews show it. Main thread.
class ProjectAngleEditor {
public:
    virtual ~ProjectAngleEditor() = default;
    virtual void reloadPlayers() = 0;
};
