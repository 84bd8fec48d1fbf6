/*
 * Builds a form of pop-ups, hot key fields, check boxes and a text field and moves their values to
 * and from Preferences. The constructor makes the widgets, viewDidLoad fills the pop-ups and
 * connects their storing, and showStoredValues selects what is stored, so the entries have to
 * exist by then. Hot keys take a longer way: a field reports to hotKeyDidChange, which finds the
 * setting by the field's object name, compares the key with the other settings of the table and
 * then stores it. m_ignoreEdit and the fields' delegate decide whether a report counts.
 */
#include "app/ui/PreferencesGeneralViewController.h"

#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/PopUpSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace {
using GeneralKeys = PreferenceIdentifier::General;

// Ties a field's object name to the preference key it edits. The table below is also read by
// position: entries 0, 1 and 2 belong to m_hotKey, m_addGlobalMarker and m_removeEndHighlight in
// the constructor and in showStoredHotKeys, so a new order has to be followed in both.
struct HotKeySetting {
    const char* fieldIdentifier;
    const char* key;
};
// The fields tell their setting by their identifier.
constexpr std::array<HotKeySetting, 3> hotKeySettings { {
    { "endActiveHighlights", GeneralKeys::stopHighlightsHotKey },
    { "addGlobalMarker", GeneralKeys::addGlobalMarkerHotkey },
    { "removeEndHighlight", GeneralKeys::removeEndHighlightHotkey },
} };

// Serves the row labels and the message about a key in use, so both name an action alike. qstrcmp
// compares the texts, since equal literals need not share an address. The last title also answers
// for a key that matches neither test, so a further hot key needs a branch of its own.
QString hotKeyUseTitle(const char* key)
{
    if (qstrcmp(key, GeneralKeys::stopHighlightsHotKey) == 0)
        return localized("End active highlights", "preferences general hotkey label");
    if (qstrcmp(key, GeneralKeys::addGlobalMarkerHotkey) == 0)
        return localized("Add global marker", "preferences general hotkey label");
    return localized("Remove last highlight", "preferences general hotkey label");
}

// A stored key that is shown: a text and a key code (a cleared key has neither text nor use).
bool isShownHotKey(const std::optional<HotKey>& hotKey)
{
    return hotKey && hotKey->stringValue() && !hotKey->stringValue()->isEmpty() && hotKey->keyCode();
}

HotKeyField* makeHotKeyField(QWidget* parent, const char* identifier)
{
    auto* field = new HotKeyField(parent);
    // hotKeyDidChange looks the setting up by this name; a report from a field with another name
    // is dropped.
    field->setObjectName(QLatin1String(identifier));
    field->setMinimumWidth(180);
    // "ESC" is a default of these keys: the user must be able to choose it again.
    field->setAllowEscapeKey(true);
    return field;
}
} // namespace

PreferencesGeneralViewController::PreferencesGeneralViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesGeneralViewController", localized("General", "preferences pane title"));
    m_skin = makePanePopUp(this, "skin");
    m_onCreateProjectPopup = makePanePopUp(this, "onCreateProjectPopup");
    m_showVideoControlsPopup = makePanePopUp(this, "showVideoControlsPopup");
    m_hotKey = makeHotKeyField(this, hotKeySettings[0].fieldIdentifier);
    m_addGlobalMarker = makeHotKeyField(this, hotKeySettings[1].fieldIdentifier);
    m_removeEndHighlight = makeHotKeyField(this, hotKeySettings[2].fieldIdentifier);
    form->addRow(localized("Skin:", "preferences general label"), m_skin);
    form->addRow(localized("Video added to a project:", "preferences general label"), m_onCreateProjectPopup);
    form->addRow(localized("Main video controls:", "preferences general label"), m_showVideoControlsPopup);
    form->addItem(new QSpacerItem(0, 12));
    form->addRow(hotKeyUseTitle(GeneralKeys::stopHighlightsHotKey) + QLatin1Char(':'), m_hotKey);
    form->addRow(hotKeyUseTitle(GeneralKeys::addGlobalMarkerHotkey) + QLatin1Char(':'), m_addGlobalMarker);
    form->addRow(hotKeyUseTitle(GeneralKeys::removeEndHighlightHotkey) + QLatin1Char(':'), m_removeEndHighlight);

    // What leaves the machine, and only with the user's say.
    form->addItem(new QSpacerItem(0, 12));
    m_sendUsageStatistics = new QCheckBox(localized("Send usage statistics", "preferences general check box"), this);
    m_sendUsageStatistics->setObjectName(QLatin1String(GeneralKeys::sendUsageStatistics));
    m_sendUsageStatistics->setToolTip(localized("Counts of the commands used in each run, sent to the developers.",
        "preferences general check box tip"));
    bindCheckBox(m_sendUsageStatistics, QString::fromLatin1(GeneralKeys::sendUsageStatistics));
    m_sendCrashReports
        = new QCheckBox(localized("Offer to send a crash report after a crash", "preferences general check box"), this);
    m_sendCrashReports->setObjectName(QLatin1String(GeneralKeys::sendCrashReports));
    bindCheckBox(m_sendCrashReports, QString::fromLatin1(GeneralKeys::sendCrashReports));
    form->addRow(localized("Privacy:", "preferences general label"), m_sendUsageStatistics);
    form->addRow(QString(), m_sendCrashReports);
    m_supportAddress = new QLineEdit(this);
    m_supportAddress->setObjectName(QLatin1String(GeneralKeys::sportDetectionSupportAddress));
    m_supportAddress->setPlaceholderText(localized("name@example.com", "preferences general support address"));
    m_supportAddress->setMinimumWidth(260);
    // editingFinished comes on Return or when the field loses the focus, not on each keystroke, so
    // half-typed addresses are not stored. The text loses its outer spaces but its form is not
    // checked, and an emptied field stores an empty text.
    connect(m_supportAddress, &QLineEdit::editingFinished, this, [this] {
        Preferences::set(
            QString::fromLatin1(GeneralKeys::sportDetectionSupportAddress), m_supportAddress->text().trimmed());
    });
    form->addRow(localized("Support address:", "preferences general label"), m_supportAddress);
}

void PreferencesGeneralViewController::viewDidLoad()
{
    m_skin->clear();
    addPopUpItem(m_skin, localized("Dark", "Dark skin"), QStringLiteral("Dark"));
    addPopUpItem(m_skin, localized("Light", "Light skin"), QStringLiteral("Light"));
    addPopUpItem(m_skin, localized("System preferences", "A setting from the users macOS system preferences"),
        QStringLiteral("System preferences"));

    const char* fileComment = "What to do with a new file when a project is created or when dragged into a project";
    m_onCreateProjectPopup->clear();
    // The one literal is both the lookup text for the translation and the entry's data, which is
    // what gets stored. A changed spelling would therefore lose the translation and no longer
    // match choices stored earlier.
    for (const char* value : { "Move video to project", "Copy video to project" })
        addPopUpItem(m_onCreateProjectPopup, localized(value, fileComment), QLatin1String(value));

    const char* controlsComment = "Mode for displaying the controls in the main video.";
    m_showVideoControlsPopup->clear();
    for (const char* value : { "Auto", "Always", "Never" })
        addPopUpItem(m_showVideoControlsPopup, localized(value, controlsComment), QLatin1String(value));

    // The user's choices only: filling the pop-ups announces nothing.
    connect(m_skin, &QComboBox::activated, this,
        [this] { storePopUpSelection(m_skin, QString::fromLatin1(GeneralKeys::skin)); });
    connect(m_onCreateProjectPopup, &QComboBox::activated, this,
        [this] { storePopUpSelection(m_onCreateProjectPopup, QString::fromLatin1(GeneralKeys::moveOrCopyVideo)); });
    connect(m_showVideoControlsPopup, &QComboBox::activated, this,
        [this] { storePopUpSelection(m_showVideoControlsPopup, QString::fromLatin1(GeneralKeys::showVideoControls)); });
}

void PreferencesGeneralViewController::viewDidAppear()
{
    for (HotKeyField* field : { m_hotKey, m_addGlobalMarker, m_removeEndHighlight })
        field->setHotKeyDelegate(this);
    PreferencesPane::viewDidAppear();
}

// Each default given here has to be the data of an entry added in viewDidLoad, such as "Auto" for
// the video controls, or a first run would have nothing to select. Neither selecting entries nor
// setText raises the signals that store, so showing the values writes nothing back.
void PreferencesGeneralViewController::showStoredValues()
{
    selectPopUpItem(m_skin, Preferences::getString(QString::fromLatin1(GeneralKeys::skin), QStringLiteral("Dark")));
    selectPopUpItem(m_onCreateProjectPopup,
        Preferences::getString(
            QString::fromLatin1(GeneralKeys::moveOrCopyVideo), QStringLiteral("Move video to project")));
    selectPopUpItem(m_showVideoControlsPopup,
        Preferences::getString(QString::fromLatin1(GeneralKeys::showVideoControls), QStringLiteral("Auto")));
    showStoredHotKeys();
    m_supportAddress->setText(
        Preferences::getString(QString::fromLatin1(GeneralKeys::sportDetectionSupportAddress), QString()));
}

void PreferencesGeneralViewController::viewDidDisappear()
{
    for (HotKeyField* field : { m_hotKey, m_addGlobalMarker, m_removeEndHighlight })
        field->setHotKeyDelegate(nullptr);
}

void PreferencesGeneralViewController::showStoredHotKeys()
{
    // The flag starts out true and is first lowered at the end of this method, so nothing a field
    // reports before the stored keys are shown can overwrite them. Taking the focus away and
    // filling the fields both happen under it.
    m_ignoreEdit = true;
    m_hotKey->clearFocus();
    const std::array<HotKeyField*, 3> fields { m_hotKey, m_addGlobalMarker, m_removeEndHighlight };
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const std::optional<HotKey> stored = Preferences::getHotKey(QString::fromLatin1(hotKeySettings[index].key));
        // A missing or cleared key is not passed on; the field then stays as it is.
        if (isShownHotKey(stored))
            fields[index]->setHotKey(stored);
    }
    m_ignoreEdit = false;
}

// Stores a key the user entered or cleared, unless another setting of the table has it. Nothing is
// written before the whole table has been compared, so a refusal leaves the preferences untouched.
void PreferencesGeneralViewController::hotKeyDidChange(HotKeyField& field, const std::optional<HotKey>& hotKey)
{
    if (m_ignoreEdit)
        return;
    const HotKeySetting* setting = nullptr;
    for (const HotKeySetting& candidate : hotKeySettings) {
        if (field.objectName() == QLatin1String(candidate.fieldIdentifier))
            setting = &candidate;
    }
    if (!setting)
        return;
    const QString key = QString::fromLatin1(setting->key);
    // A report without a key or key code skips the comparison, so several actions can be without a
    // hot key at the same time.
    if (hotKey && hotKey->keyCode()) {
        for (const HotKeySetting& other : hotKeySettings) {
            if (&other == setting)
                continue;
            // The comparison uses the stored keys, not what the other fields show. Say F5 is
            // stored for "endActiveHighlights" and "addGlobalMarker" reports F5: entry 1 is
            // skipped as its own, entry 0 matches, and the message names "End active highlights".
            const std::optional<HotKey> used = Preferences::getHotKey(QString::fromLatin1(other.key));
            if (!isShownHotKey(used) || !used->isSameKey(*hotKey))
                continue;
            // Two actions on one key: only one of them could ever run.
            const std::optional<HotKey> previous = Preferences::getHotKey(key);
            // The setting still holds the key from before the edit, since the new one is written
            // only at the end of the method. If that key is not one to show, the field is emptied.
            field.setHotKey(isShownHotKey(previous) ? previous : std::nullopt);
            Functions::showMessage(
                localized("This hotkey is already in use for \"%@\".",
                    "hotkey already in use in preferences. arg = what it is used for", hotKeyUseTitle(other.key)),
                AlertStyle::warning, window());
            return;
        }
    }
    // A cleared field stores the empty key, so that the cleared state is kept.
    Preferences::set(key, hotKey.value_or(HotKey()));
}
