#pragma once

#include "widgets/PreferencesPane.h"

class QCheckBox;
class QComboBox;

// The playback pane: how a missing angle video shows, the order in which sub-video windows play highlights, when
// angle dots show on players, where the drawing tool sits in sub-video windows, how presentation follows them,
// and the angle names and the drawing tool's field overlay. Changes that concern video views already on screen
// are announced by notification ("ResetAllAngles", "toggleAngleLayoutDots", "toggleAngleNameOnVideo"); switching
// the field overlay off warns each time.
class PreferencesPlaybackViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesPlaybackViewController(QWidget* parent = nullptr);

    QComboBox* emptyAngleVideoPopUp() const { return m_emptyAngleVideoPopUp; }
    QComboBox* subvideoOrderPopUp() const { return m_subvideoOrderPopUp; }
    QComboBox* angleLayoutDots() const { return m_angleLayoutDots; }
    QComboBox* drawingToolPosition() const { return m_drawingToolPosition; }
    QComboBox* presentationMode() const { return m_presentationMode; }
    // The screen full screen goes to ("selectedScreenForFullscreen"): the window's own, or one of the screens.
    QComboBox* fullscreenScreen() const { return m_fullscreenScreen; }
    QCheckBox* angleNameCheckBox() const { return m_angleName; }
    QCheckBox* fieldOverlayCheckBox() const { return m_fieldOverlay; }

    void showStoredValues() override;

protected:
    void viewDidLoad() override;

private:
    QComboBox* m_emptyAngleVideoPopUp = nullptr;
    QComboBox* m_subvideoOrderPopUp = nullptr;
    QComboBox* m_angleLayoutDots = nullptr;
    QComboBox* m_drawingToolPosition = nullptr;
    QComboBox* m_presentationMode = nullptr;
    QComboBox* m_fullscreenScreen = nullptr;
    QCheckBox* m_angleName = nullptr;
    QCheckBox* m_fieldOverlay = nullptr;
};
