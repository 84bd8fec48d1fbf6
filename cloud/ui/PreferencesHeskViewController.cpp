/*
 * Shows the linked account and lets the user link, unlink and choose a default organisation. What
 * the page displays is set in rebuild, which reads the API client and the preferences afresh; the
 * other methods change or check the login and then ask for a rebuild through reloadAccount. The
 * login check answers through a callback, so the page may be gone by then, and the callbacks hold
 * it through a QPointer.
 */
#include "cloud/ui/PreferencesHeskViewController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskOrganisation.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString defaultOrganisationKey()
{
    return QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDefaultOrganisationId);
}

} // namespace

PreferencesHeskViewController::PreferencesHeskViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    setObjectName(QStringLiteral("PreferencesHeskViewController"));
    setWindowTitle(localized("Hesk", "Hestavel"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_heskAccount = new QLabel(this);
    m_heskAccount->setObjectName(QStringLiteral("heskAccount"));
    m_heskAccount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_heskLinkButton = new QPushButton(this);
    m_heskLinkButton->setObjectName(QStringLiteral("heskLinkButton"));
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(m_heskAccount, 1);
    accountRow->addWidget(m_heskLinkButton);
    form->addRow(localized("Account:", "Hestavel preferences account label"), accountRow);
    m_defaultOrganisation = new QComboBox(this);
    m_defaultOrganisation->setObjectName(QStringLiteral("defaultOrganisation"));
    form->addRow(localized("Default organisation:", "Hestavel preferences organisation label"), m_defaultOrganisation);
    layout->addLayout(form);
    layout->addStretch(1);

    connect(m_heskLinkButton, &QPushButton::clicked, this, &PreferencesHeskViewController::heskLinkButtonPressed);
    // Only a choice of the user is stored, never the rebuild's own selection.
    connect(
        m_defaultOrganisation, &QComboBox::activated, this, &PreferencesHeskViewController::saveDefaultOrganisation);
    // Called directly and last, because it writes to the widgets created above; the page thus has
    // content before any login check answers.
    rebuild();
}

void PreferencesHeskViewController::viewDidAppear()
{
    const std::optional<QString> token = HeskApi::shared().storedToken();
    // A missing and an empty token are treated alike: there is no login to check, so the page is
    // just rebuilt. This matters because ensureLoggedIn is also what the link button calls to
    // start a login.
    if (!token || token->isEmpty()) {
        reloadAccount();
    } else {
        QPointer<PreferencesHeskViewController> self(this);
        // The result is ignored, since rebuild asks the client for the user and so shows success
        // and failure correctly alike.
        HeskApi::shared().ensureLoggedIn([self](bool) {
            if (self)
                self->reloadAccount();
        });
    }
    PreferencesPane::viewDidAppear();
}

void PreferencesHeskViewController::heskLinkButtonPressed()
{
    HeskApi& api = HeskApi::shared();
    // One press does one thing: the return after logging out keeps the code from going straight on
    // to a new login.
    if (api.user()) {
        api.logout();
        reloadAccount();
        return;
    }
    QPointer<PreferencesHeskViewController> self(this);
    api.ensureLoggedIn([self](bool) {
        if (self)
            self->reloadAccount();
    });
}

void PreferencesHeskViewController::saveDefaultOrganisation()
{
    // An index below 0 means nothing is selected and is stored as 0, the same value as "None".
    const qint64 tag
        = m_defaultOrganisation->currentIndex() < 0 ? 0 : HeskDestinationPicker::selectedTag(*m_defaultOrganisation);
    Preferences::set(defaultOrganisationKey(), tag);
}

void PreferencesHeskViewController::reloadAccount()
{
    // The login check may answer from another thread.
    QPointer<PreferencesHeskViewController> self(this);
    // The pointer is tested again inside the posted call, because the page can be destroyed
    // between posting and running.
    runOnMain([self] {
        if (self)
            self->rebuild();
    });
}

void PreferencesHeskViewController::rebuild()
{
    // Runs repeatedly, so it starts from an empty list. "None" goes in first and becomes the
    // current entry, which is the state that remains when no stored default applies.
    m_defaultOrganisation->clear();
    m_defaultOrganisation->addItem(localized("None", "no default Hestavel organisation"), qint64(0));
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user) {
        m_heskAccount->setText(localized("not linked", "Hestavel account not linked"));
        m_heskLinkButton->setText(localized("Link", "link the Hestavel account"));
        m_defaultOrganisation->setCurrentIndex(0);
        return;
    }
    m_heskAccount->setText(user->email);
    m_heskLinkButton->setText(localized("Unlink", "unlink the Hestavel account"));
    // Sorting works on a copy, so the user object keeps its own order.
    std::vector<std::shared_ptr<HeskOrganisation>> sorted = user->organisations;
    HeskDestinationPicker::sortByName(sorted, [](const HeskOrganisation& organisation) { return organisation.name; });
    for (const auto& organisation : sorted)
        if (m_defaultOrganisation->findData(organisation->number()) < 0)
            m_defaultOrganisation->addItem(organisation->name, organisation->number());
    if (const std::optional<qint64> tag
        = HeskDestinationPicker::defaultOrganisationTag(Preferences::getString(defaultOrganisationKey(), QString()))) {
        const int index = m_defaultOrganisation->findData(*tag);
        // A stored default that the account no longer offers isn't found, and "None" stays
        // selected. The preference itself is left as it is, so the default shows again if the
        // organisation returns.
        if (index >= 0)
            m_defaultOrganisation->setCurrentIndex(index);
    }
}
