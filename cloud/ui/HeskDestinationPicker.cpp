#include "cloud/ui/HeskDestinationPicker.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskFolder.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskOrganisation.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QComboBox>
#include <QRegularExpression>

#include <algorithm>

namespace HeskDestinationPicker {

namespace {
bool holdsTag(const QComboBox& popUp, qint64 tag)
{
    for (int index = 0; index < popUp.count(); ++index)
        if (popUp.itemData(index).toLongLong() == tag)
            return true;
    return false;
}
} // namespace

bool hasOfferedOrganisation(const Offered& offered, const QString& warning)
{
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user)
        return false;
    if (std::any_of(user->organisations.begin(), user->organisations.end(),
            [&](const auto& organisation) { return offered(*organisation); }))
        return true;
    Functions::runModalAlert(warning, { localizedString("Ok", "Button of an alert") }, AlertStyle::warning);
    return false;
}

qint64 selectedTag(const QComboBox& popUp)
{
    return popUp.currentIndex() < 0 ? 0 : popUp.currentData().toLongLong();
}

std::optional<qint64> defaultOrganisationTag(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 tag = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(tag) : std::nullopt;
}

void fillOrganisations(QComboBox& popUp, const Offered& offered)
{
    popUp.clear();
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user)
        return;
    std::vector<std::shared_ptr<HeskOrganisation>> sorted = user->organisations;
    sortByName(sorted, [](const HeskOrganisation& organisation) { return organisation.name; });
    for (const auto& organisation : sorted)
        if ((!offered || offered(*organisation)) && !holdsTag(popUp, organisation->number()))
            popUp.addItem(organisation->name, organisation->number());
    if (const std::optional<qint64> tag = defaultOrganisationTag(Preferences::getString(
            QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDefaultOrganisationId), QString()))) {
        for (int index = 0; index < popUp.count(); ++index)
            if (popUp.itemData(index).toLongLong() == *tag)
                popUp.setCurrentIndex(index);
    }
}

std::shared_ptr<HeskOrganisation> organisationWithTag(qint64 tag, const Offered& offered)
{
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user || tag < 1)
        return nullptr;
    for (const auto& organisation : user->organisations)
        if (organisation->number() == tag && (!offered || offered(*organisation)))
            return organisation;
    return nullptr;
}

void fillFolders(QComboBox& popUp, const std::shared_ptr<HeskOrganisation>& organisation)
{
    popUp.clear();
    popUp.addItem(QStringLiteral("/"), qint64(0));
    if (!organisation)
        return;
    std::vector<std::shared_ptr<HeskFolder>> folders = organisation->folders;
    sortByName(folders, [](const HeskFolder& folder) { return folder.name; });
    for (const auto& folder : folders)
        if (!holdsTag(popUp, folder->number()))
            popUp.addItem(folder->name, folder->number());
}

QString organisationPath(qint64 organisationTag)
{
    return QStringLiteral("organisations/") + QString::number(organisationTag);
}

QString folderPath(qint64 organisationTag, qint64 folderTag)
{
    return folderTag >= 1 ? QStringLiteral("filesFolders/") + QString::number(folderTag)
                          : organisationPath(organisationTag);
}

} // namespace HeskDestinationPicker
