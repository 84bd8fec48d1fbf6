#pragma once

#include "widgets/PreferencesPane.h"

class QComboBox;
class QLabel;
class QPushButton;

// The team-service account page of the preferences window: the linked account's e-mail or "not linked", one
// button that links (browser login) or unlinks (logout), and the default organisation that the upload forms and
// the project browser preselect. The only writer of "HeskDefaultOrganisationId". Main thread only.
class PreferencesHeskViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesHeskViewController(QWidget* parent = nullptr);

    QLabel* heskAccount() const { return m_heskAccount; }
    QPushButton* heskLinkButton() const { return m_heskLinkButton; }
    QComboBox* defaultOrganisation() const { return m_defaultOrganisation; }

    // Links when nobody is logged in, else logs out; the page is rebuilt afterwards either way.
    void heskLinkButtonPressed();
    // Stores the selected organisation's number (0 for "None").
    void saveDefaultOrganisation();
    // Rebuilds the page from the client and the settings, posted to the main thread.
    void reloadAccount();

protected:
    // A stored token is checked with the service each time the page appears.
    void viewDidAppear() override;

private:
    void rebuild();

    QLabel* m_heskAccount = nullptr;
    QPushButton* m_heskLinkButton = nullptr;
    QComboBox* m_defaultOrganisation = nullptr;
};
