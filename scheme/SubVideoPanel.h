#pragma once

class HighlightButton;

// What a press of a sub-video window's tagging panel asks of the panel: redraw a button (and the overlay texts
// of the entry it tagged). Implemented by the panel's board view; a press holds it weakly.
class SubVideoPanel {
public:
    virtual ~SubVideoPanel() = default;
    virtual void redraw(HighlightButton& button) = 0;
};
