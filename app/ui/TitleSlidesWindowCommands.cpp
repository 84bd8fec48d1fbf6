// The preset commands of the title-slide window: a new preset from the default style or a copy of another, and a
// preset's style written to and read from a preset file.
#include "app/ui/TitleSlidesWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "playlist/ui/TitleSlidesMenuModel.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QSaveFile>
#include <QTreeView>

namespace {

// Gives the form the file dialog parses, a label followed by a pattern in brackets. The pattern
// uses the extension that exportLayout also sets as default suffix, so exported files show up in
// the import panel.
QString titleSlidesPresetFileFilter()
{
    return localized("Title slide layout", "file type of title slide preset files") + QStringLiteral(" (*.")
        + QString::fromLatin1(TitleSlidesWindowController::presetFileExtension) + QLatin1Char(')');
}

void titleSlidesShowFileError(const QString& message, const QString& reason)
{
    Functions::runModalAlert(
        message + QLatin1Char(' ') + reason, { localized("Ok", "default ok button") }, AlertStyle::informational);
}

// A picture the file carries that does not decode within the bounds.
bool titleSlidesPictureUnreadable(const QVariantMap& dictionary, const char* key, const QByteArray& stored)
{
    // Compares what the file said with what was kept: text under the key means a picture was
    // intended, so bytes that do not decode are an error. A missing or empty entry means no
    // picture and passes.
    const QString text = dictionary.value(QString::fromLatin1(key)).toString();
    return !text.isEmpty() && !PlaylistTitleSlideStyle::decodePicture(stored);
}

} // namespace

// The common end of adding and importing. Sorting comes before the reload so that the rows are
// built from the final order. A null preset is ignored, which lets addPresetNamed pass on the
// result of create unchecked.
void TitleSlidesWindowController::insertPreset(const std::shared_ptr<PlaylistTitleSlidePreset>& preset)
{
    TitleSlidesMenuViewController* menu = menuViewController();
    if (!menu || !preset)
        return;
    menu->titleSlides.push_back(preset);
    TitleSlidesMenuViewController::sortTitleSlides(menu->titleSlides);
    menu->reloadData();
}

// Asks two questions in turn, the base and the name; cancelling either leaves the list as it was.
// The menu controller is not used after the dialogs, whose event loops may run for long;
// addPresetNamed fetches it again.
void TitleSlidesWindowController::addPreset()
{
    TitleSlidesMenuViewController* menu = menuViewController();
    if (!menu)
        return;
    QStringList choices { localized("System default", "A default preset of the system") };
    // Presets with a null name are left out, so a choice's index does not lead back to titleSlides
    // and the text is passed on instead. Example: presets A, unnamed, B give the choices default,
    // A, B; B is choice 2, but counting past the default would reach the unnamed one.
    for (const auto& preset : menu->titleSlides)
        if (!preset->name.isNull())
            choices << preset->name;
    const auto basedOn
        = SkinnedAlerts::makeOkCancelAlert(localized("Select a preset to create a new preset based on those settings.",
                                               "popup when creating a new preset in title slides"),
            choices);
    if (basedOn->runModal() != ModalResponse::firstButton)
        return;
    const std::optional<int> chosen = basedOn->selectedPopUpIndex();
    // Guards the choices[*chosen] below against a pop-up without a selection.
    if (!chosen || *chosen < 0 || *chosen >= choices.size())
        return;
    SkinnedAlert naming;
    naming.setText(localized("Please provide a name for the preset", "Popup for the name of the preset title slides"));
    naming.addButtonWithTitle(localized("Ok", "default ok button"));
    naming.addButtonWithTitle(localized("Cancel", "default cancel button"));
    naming.setAlertStyle(AlertStyle::informational);
    naming.addTextFieldAccessory(QString());
    if (naming.runModal() != ModalResponse::firstButton)
        return;
    addPresetNamed(naming.accessoryStrings().value_or(QString()), choices[*chosen]);
}

std::shared_ptr<PlaylistTitleSlidePreset> TitleSlidesWindowController::addPresetNamed(
    const QString& name, const QString& basedOn)
{
    TitleSlidesMenuViewController* menu = menuViewController();
    if (!menu)
        return nullptr;
    // The first preset of that name, also one named like the default entry; none: the default style.
    std::optional<PlaylistTitleSlideConfiguration> style;
    // The search ends at the first match even when that preset has no configuration. With two
    // presets called "Match", the first without one, the new preset gets the default style and the
    // second is not consulted.
    for (const auto& preset : menu->titleSlides) {
        if (preset->name == basedOn) {
            if (preset->configuration)
                style = PlaylistTitleSlideStyle::duplicate(*preset->configuration);
            break;
        }
    }
    // create may give null, which importFile reports as a failure to store. Here nothing is
    // inserted and the null goes back to the caller.
    auto preset = PlaylistTitleSlidePreset::create(name, style.value_or(PlaylistTitleSlideStyle::makeDefault()));
    insertPreset(preset);
    return preset;
}

// Takes the first selected index, so with several rows selected the others are ignored.
std::shared_ptr<PlaylistTitleSlidePreset> TitleSlidesWindowController::selectedPreset() const
{
    TitleSlidesMenuViewController* menu = menuViewController();
    if (!menu || !menu->outlineView()->selectionModel())
        return nullptr;
    const QModelIndexList selected = menu->outlineView()->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return nullptr;
    auto preset = menu->model()->presetAt(selected.front());
    // A layout row stands for its preset.
    if (!preset)
        preset = menu->model()->presetAt(selected.front().parent());
    // exportLayout dereferences the configuration without a test of its own and relies on this
    // one.
    return preset && preset->configuration ? preset : nullptr;
}

// Returns while the panel is still open. The handler shares ownership of the preset, so removing
// it from the list meanwhile does not invalidate the export, and the style is read when the file
// is chosen.
void TitleSlidesWindowController::exportLayout()
{
    const auto preset = selectedPreset();
    if (!preset)
        return;
    auto* panel = new QFileDialog(
        window(), localized("Choose the location to save the title slide layout file.", "export title slide layout"));
    panel->setObjectName(QStringLiteral("titleSlideExportPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::layouts));
    panel->setNameFilter(titleSlidesPresetFileFilter());
    panel->setDefaultSuffix(QString::fromLatin1(presetFileExtension));
    // Suggests the preset's name, or a fixed one when it is empty. The default suffix is added
    // when the typed name has none.
    panel->selectFile(preset->name.isEmpty() ? QStringLiteral("Title Slide") : preset->name);
    QPointer<TitleSlidesWindowController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self, preset](const QString& path) {
        if (!self || path.isEmpty())
            return;
        if (const auto error = exportStyle(*preset->configuration, path))
            titleSlidesShowFileError(
                localized("Error exporting the title slide layout.", "export title slide layout"), *error);
    });
    panel->open();
}

// Gives nothing on success, else the reason, which exportLayout shows after its own message.
std::optional<QString> TitleSlidesWindowController::exportStyle(
    const PlaylistTitleSlideConfiguration& style, const QString& path)
{
    QVariantMap dictionary = PlaylistTitleSlideStyle::dictionary(style, true);
    // The file carries the style without its logo corner: an imported preset starts with the default one.
    dictionary.remove(QStringLiteral("logoPosition"));
    const QByteArray data = QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed export
    // leaves an earlier file of that name intact.
    QSaveFile file(path);
    // The order matters: a failed open or a short write stops the chain before commit, and the
    // temporary file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

void TitleSlidesWindowController::importLayout()
{
    auto* panel
        = new QFileDialog(window(), localized("Choose a title slide layout file.", "import title slide layout"));
    panel->setObjectName(QStringLiteral("titleSlideImportPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::layouts));
    panel->setNameFilter(titleSlidesPresetFileFilter());
    QPointer<TitleSlidesWindowController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (!self || path.isEmpty())
            return;
        if (const auto error = self->importFile(path))
            titleSlidesShowFileError(
                localized("Error importing the title slide layout.", "import title slide layout"), *error);
    });
    // Does not wait for an answer: importFile runs from fileSelected, and dismissing the panel
    // changes nothing.
    panel->open();
}

// Gives the reason for a refusal, or nothing on success. The checks come before create and
// insertPreset, so a refused file leaves the preset list untouched.
std::optional<QString> TitleSlidesWindowController::importFile(const QString& path)
{
    // Outside input: bounded before it is read, one JSON object, pictures that decode within their bounds.
    const QFileInfo info(path);
    if (info.size() > maximumPresetFileBytes)
        return localized("The file is too large for a title slide layout.", "import title slide layout");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // The size asked for above may be out of date or, for a pipe, zero. Reading one byte past the
    // limit settles it: a file of exactly the limit passes, one byte more is refused, and no more
    // than that is held in memory.
    const QByteArray data = file.read(maximumPresetFileBytes + 1);
    if (data.size() > maximumPresetFileBytes)
        return localized("The file is too large for a title slide layout.", "import title slide layout");
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return parsed.errorString();
    // Valid JSON is not enough: an array such as [1, 2] parses without error but has no keys to
    // read a style from.
    if (!document.isObject())
        return localized("The file holds no title slide layout.", "import title slide layout");
    const QVariantMap dictionary = document.object().toVariantMap();
    const PlaylistTitleSlideConfiguration style = PlaylistTitleSlideStyle::initFromDictionary(dictionary, true, {});
    // Checked after the style is built, because the test needs both the file's text and the bytes
    // the style kept from it.
    if (titleSlidesPictureUnreadable(dictionary, "backgroundImage", style.backgroundImage)
        || titleSlidesPictureUnreadable(dictionary, "logo", style.logo))
        return localized("A picture of the file cannot be read.", "import title slide layout");
    // Drops the last suffix alone, so "Cup.v2" plus the extension becomes "Cup.v2". A file named
    // by nothing but its extension gives an empty name and takes the fixed one. No look is taken
    // here for a preset of the same name.
    QString name = info.completeBaseName().trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Title Slide");
    auto preset = PlaylistTitleSlidePreset::create(name, style);
    if (!preset)
        return localized("The preset could not be stored.", "import title slide layout");
    insertPreset(preset);
    return std::nullopt;
}
