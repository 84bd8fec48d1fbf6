#pragma once

class HighlightButton;

// What a press of a sub-video window's tagging panel asks of the panel: redraw a button (and the overlay texts
// of the entry it tagged), and show what a press or close changed. Implemented by the panel's board view; a press
// holds it weakly.
class SubVideoPanel {
public:
    virtual ~SubVideoPanel() = default;
    virtual void redraw(HighlightButton& button) = 0;
    // A press or a close has ended: a stand-alone playlist's view shows the events it put on the entry.
    virtual void pressEnded() { }
};
