#pragma once

#include "widgets/PreferencesPane.h"
#include "widgets/HotKeyField.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The general pane: the skin, whether a video added to a project is moved or copied into it, when the main
// video's controls show, and the hot keys that end the active highlights, add a global marker and remove the last
// highlight. Choices are stored as their English texts whatever the interface language. A hot key that another of
// the three already uses is refused with a message and the field shows its stored key again. The pane is the
// fields' delegate only while it is on screen, and ignores what they report while it fills them itself. Below them,
// whether usage statistics are sent and crash reports offered, and the support address reports and sample packages
// name.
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
    QCheckBox* sendUsageStatistics() const { return m_sendUsageStatistics; }
    QCheckBox* sendCrashReports() const { return m_sendCrashReports; }
    QLineEdit* supportAddress() const { return m_supportAddress; }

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
    QCheckBox* m_sendUsageStatistics = nullptr;
    QCheckBox* m_sendCrashReports = nullptr;
    QLineEdit* m_supportAddress = nullptr;
    bool m_ignoreEdit = true;
};
