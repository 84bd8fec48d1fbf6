#pragma once

#include "widgets/PreferencesPane.h"
#include "widgets/HotKeyField.h"

class QComboBox;

// The general pane: the skin, whether a video added to a project is moved or copied into it, when the main
// video's controls show, and the hot keys that end the active highlights, add a global marker and remove the last
// highlight. Choices are stored as their English texts whatever the interface language. A hot key that another of
// the three already uses is refused with a message and the field shows its stored key again. The pane is the
// fields' delegate only while it is on screen, and ignores what they report while it fills them itself.
class PreferencesGeneralViewController : public PreferencesPane, public HotKeyFieldDelegate {
    Q_OBJECT
public:
    explicit PreferencesGeneralViewController(QWidget* parent = nullptr);

    QComboBox* skin() const { return m_skin; }
    QComboBox* onCreateProjectPopup() const { return m_onCreateProjectPopup; }
    QComboBox* showVideoControlsPopup() const { return m_showVideoControlsPopup; }
    HotKeyField* hotKey() const { return m_hotKey; }
    HotKeyField* addGlobalMarker() const { return m_addGlobalMarker; }
    HotKeyField* removeEndHighlight() const { return m_removeEndHighlight; }
    bool ignoreEdit() const { return m_ignoreEdit; }

    void hotKeyDidChange(HotKeyField& field, const std::optional<HotKey>& hotKey) override;
    void showStoredValues() override;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    void showStoredHotKeys();

    QComboBox* m_skin = nullptr;
    QComboBox* m_onCreateProjectPopup = nullptr;
    QComboBox* m_showVideoControlsPopup = nullptr;
    HotKeyField* m_hotKey = nullptr;
    HotKeyField* m_addGlobalMarker = nullptr;
    HotKeyField* m_removeEndHighlight = nullptr;
    bool m_ignoreEdit = true;
};
