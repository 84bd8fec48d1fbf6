#pragma once

// What the editor canvas draws as an automation line between two buttons (a trigger or a push state): deleting
// the selected line takes the thing out of its board.
class HighlightschemeAutomationLineProtocol {
public:
    virtual ~HighlightschemeAutomationLineProtocol() = default;
    // Undoable in the editor; nothing once the board is gone.
    virtual void removeAutomation() = 0;
};
