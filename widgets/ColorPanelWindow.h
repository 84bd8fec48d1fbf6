#pragma once

// The window of the shared colour panel (QorlColorPanel): one non-modal colour dialog for the whole application,
// made when first shown. Every colour the analyst confirms in it goes to the panel's current user.
namespace ColorPanelWindow {
void install();
}
