#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class HeskOrganisation;
class QComboBox;

// The destination pop-ups that the upload forms share: the logged-in person's organisations and an
// organisation's folders, each item tagged with its number. Main thread.
namespace HeskDestinationPicker {

using Offered = std::function<bool(const HeskOrganisation&)>;

// Whether an upload form may open: false without a logged-in person, and after a warning alert with `warning`
// when none of the person's organisations is `offered`.
bool hasOfferedOrganisation(const Offered& offered, const QString& warning);
// The selected item's number; 0 without one.
qint64 selectedTag(const QComboBox& popUp);
// The default organisation's number: only a whole decimal text ("12", "+12", "-3"); none otherwise.
std::optional<qint64> defaultOrganisationTag(const QString& text);
// The person's organisations that `offered` accepts (all without it), sorted by name, one item per number; the
// stored default ("HeskDefaultOrganisationId") selected when listed.
void fillOrganisations(QComboBox& popUp, const Offered& offered = {});
// The first organisation of the person with the number that `offered` accepts; none for a number below 1.
std::shared_ptr<HeskOrganisation> organisationWithTag(qint64 tag, const Offered& offered = {});
// "/" (number 0) first, then the organisation's folders sorted by name, one item per number.
void fillFolders(QComboBox& popUp, const std::shared_ptr<HeskOrganisation>& organisation);
// "organisations/<n>", and "filesFolders/<n>" for a folder number of 1 or more, else the organisation's text.
QString organisationPath(qint64 organisationTag);
QString folderPath(qint64 organisationTag, qint64 folderTag);

// Sorts stably by the names, compared as the user's language does.
template <typename List, typename Name> void sortByName(List& items, Name name)
{
    std::stable_sort(items.begin(), items.end(), [&](const auto& left, const auto& right) {
        return QString::localeAwareCompare(name(*left), name(*right)) < 0;
    });
}

} // namespace HeskDestinationPicker
