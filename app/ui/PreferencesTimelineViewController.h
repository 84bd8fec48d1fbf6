#pragma once

#include "widgets/PreferencesPane.h"

class QCheckBox;
class QComboBox;

// The timeline pane: how rows and highlights are drawn, applied at once to the timelines of every open project,
// and the order in which tagging inserts new rows, which only new rows follow.
class PreferencesTimelineViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesTimelineViewController(QWidget* parent = nullptr);

    QComboBox* rowAppearancePopUp() const { return m_rowAppearancePopUp; }
    QComboBox* rowInsertionPopUp() const { return m_rowInsertionPopUp; }
    QCheckBox* showCountCheckBox() const { return m_showCount; }
    QCheckBox* showNumbersCheckBox() const { return m_showNumbers; }

    // Queues the redraw of every open project's timeline; each project that closed meanwhile is skipped.
    static void refreshOpenTimelines();

    void showStoredValues() override;

protected:
    void viewDidLoad() override;

private:
    QComboBox* m_rowAppearancePopUp = nullptr;
    QComboBox* m_rowInsertionPopUp = nullptr;
    QCheckBox* m_showCount = nullptr;
    QCheckBox* m_showNumbers = nullptr;
};
