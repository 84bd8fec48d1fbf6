#pragma once

#include "widgets/PreferencesPane.h"

#include <QStringList>

class ColorWell;
class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;

// The overlay pane: the colours of the highlight, event and comment labels that players draw over a playing
// highlight, whether each shows, the font size, and which events show with the list of event names that filters
// them. Every change of the list is stored at once, as the whole list; names are kept as entered, blanks and
// duplicates included, only an added name that is blank is refused.
class PreferencesOverlayViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesOverlayViewController(QWidget* parent = nullptr);

    ColorWell* colorWell(const QString& key) const;
    QCheckBox* enabledCheckBox(const QString& key) const;
    QComboBox* overlayFontSizePopUp() const { return m_overlayFontSizePopUp; }
    QComboBox* showEventsWhen() const { return m_showEventsWhen; }
    QListWidget* eventsList() const { return m_eventsList; }
    const QStringList& events() const { return m_events; }

    // Asks for a name and appends it.
    void addEvent();
    // Removes the selected entries.
    void removeSelectedEvents();

    void showStoredValues() override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadEvents();
    void storeEvents();
    void eventEdited(QListWidgetItem* item);

    QComboBox* m_overlayFontSizePopUp = nullptr;
    QComboBox* m_showEventsWhen = nullptr;
    QListWidget* m_eventsList = nullptr;
    QStringList m_events;
    bool m_reloading = false;
};
