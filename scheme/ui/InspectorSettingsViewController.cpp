/*
 * Fills a panel of controls from the selected buttons and writes edits back. update() is the
 * central refresh: it commits a name still being typed for other buttons, resets the controls,
 * fills them for one button or several, and applies the enabled states last. A typical handler
 * reads one control, passes the value to a board setter for the whole selection, and refreshes
 * again where the choice decides what else is shown. Typed names go live into the buttons held in
 * m_nameEditButtons until the edit is finished. Rows of the linked events table are matched to
 * candidates by position.
 */
#include "scheme/ui/InspectorSettingsViewController.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/ui/InspectorControls.h"
#include "scheme/ui/VariableTextField.h"
#include "services/StringExtensions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using SettingsKey = HighlightButtonSetValueForType;
using HighlightButtonValues::commonValueAs;
using InspectorControls::isOn;
using InspectorControls::setChecked;
using InspectorControls::setMixed;

namespace {

// The item data of the "Multiple values" and "-" entries, which no tag or index of a real entry uses.
constexpr int multipleEntryTag = -1;
// Keeps the check state a row was filled with, because the item's own state has already changed by
// the time a click is handled.
constexpr int previousStateRole = Qt::UserRole + 1;

// The order of the type popup. A kind is found again by its localized name, not by its row, so
// lookups do not depend on this order.
const HighlightButtonType kindOrder[] = { HighlightButtonType::Highlight, HighlightButtonType::Event,
    HighlightButtonType::TimedEvent, HighlightButtonType::Visual, HighlightButtonType::Toggle };

QString secondsText(double seconds)
{
    // Up to ten significant digits in the user's locale and no trailing zeros: 2.50 shows as "2.5"
    // and 0 as "0". timeEditingFinished reads the text back with the same locale.
    return QLocale().toString(seconds, 'g', 10);
}

} // namespace

InspectorSettingsViewController::InspectorSettingsViewController(HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
    , m_multipleLocalizedString(localized("Multiple values", "editing mulitple items at once with more than one value"))
{
    setObjectName(QStringLiteral("InspectorSettingsViewController"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The default growth policy depends on the widget style; this one lets popups and fields fill
    // the column everywhere.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addLayout(form);

    const auto label = [this](const QString& text, const char* name) {
        auto* shown = new QLabel(text, this);
        shown->setObjectName(QString::fromLatin1(name));
        return shown;
    };
    const auto popup = [this](const char* name) {
        auto* shown = new QComboBox(this);
        shown->setObjectName(QString::fromLatin1(name));
        return shown;
    };
    const auto checkbox = [this](const QString& text, const char* name) {
        auto* shown = new QCheckBox(text, this);
        shown->setObjectName(QString::fromLatin1(name));
        return shown;
    };

    // Stays empty here; viewDidLoad adds the kinds.
    m_popupType = popup("popupType");
    m_labelType = label(localized("Type", "settings inspector label"), "labelType");
    form->addRow(m_labelType, m_popupType);
    m_labelName = label(localized("Name", "settings inspector label"), "labelName");
    m_outletName = new VariableTextField(this);
    m_outletName->setObjectName(QStringLiteral("outletName"));
    form->addRow(m_labelName, m_outletName);
    m_labelHotkey = label(localized("Hotkey", "settings inspector label"), "labelHotkey");
    m_outletHotkey = new HotKeyField(this);
    m_outletHotkey->setObjectName(QStringLiteral("outletHotkey"));
    form->addRow(m_labelHotkey, m_outletHotkey);
    m_labelBeforeTime = label(localized("Time before click (s)", "settings inspector label"), "labelBeforeTime");
    m_outletBeforeTime = new QLineEdit(this);
    m_outletBeforeTime->setObjectName(QStringLiteral("outletBeforeTime"));
    form->addRow(m_labelBeforeTime, m_outletBeforeTime);
    m_outletOverlapHighlight
        = checkbox(localized("Overlap highlights", "settings inspector checkbox"), "outletOverlapHighlight");
    form->addRow(m_outletOverlapHighlight);
    m_outletEnableAfterTime
        = checkbox(localized("End automatically after a time", "settings inspector checkbox"), "outletEnableAfterTime");
    form->addRow(m_outletEnableAfterTime);
    m_labelAfterTime = label(localized("Time after click (s)", "settings inspector label"), "labelAfterTime");
    m_outletAfterTime = new QLineEdit(this);
    m_outletAfterTime->setObjectName(QStringLiteral("outletAfterTime"));
    form->addRow(m_labelAfterTime, m_outletAfterTime);
    m_outletRestartAfterTime = checkbox(
        localized("Restart the time on a new click", "settings inspector checkbox"), "outletRestartAfterTime");
    form->addRow(m_outletRestartAfterTime);
    m_outletLiveComment = label(localized("Live comment", "settings inspector label"), "outletLiveComment");
    m_liveComment = popup("liveComment");
    // Here the tag of an entry equals its row. showMultipleSelection selects by row and
    // liveCommentChosen reads the tag, so both have to stay in step with the values of
    // HighlightButtonLiveComment.
    m_liveComment->addItem(localized("None", "live comment entry"), 0);
    m_liveComment->addItem(localized("On click", "live comment entry"), 1);
    m_liveComment->addItem(localized("On end", "live comment entry"), 2);
    form->addRow(m_outletLiveComment, m_liveComment);
    m_labelTriggerEvent = label(localized("Event trigger", "settings inspector label"), "labelTriggerEvent");
    m_outletTriggerEvent = popup("outletTriggerEvent");
    // Row, tag and enum value must agree for this popup and the order popup below: the refresh
    // selects a row by casting the enum, and the handlers cast the row back.
    m_outletTriggerEvent->addItem(localized("Never", "event trigger entry"), 0);
    m_outletTriggerEvent->addItem(localized("On activate", "event trigger entry"), 1);
    m_outletTriggerEvent->addItem(localized("On deactivate", "event trigger entry"), 2);
    m_outletTriggerEvent->addItem(localized("On activate and deactivate", "event trigger entry"), 3);
    form->addRow(m_labelTriggerEvent, m_outletTriggerEvent);
    m_outletTriggerEventOrder = popup("outletTriggerEventOrder");
    m_outletTriggerEventOrder->addItem(localized("Before triggers", "event trigger order entry"), 0);
    m_outletTriggerEventOrder->addItem(localized("After triggers", "event trigger order entry"), 1);
    form->addRow(QString(), m_outletTriggerEventOrder);
    m_outletLinkEventBehaviour
        = label(localized("Link events", "settings inspector label"), "outletLinkEventBehaviour");
    m_outletLinkedEventBehaviour = popup("outletLinkedEventBehaviour");
    // These tags are not row numbers: "Never" is row 1 with tag 101, and "If last activated" is
    // row 2 with tag 1. This popup is therefore set through selectData and read through itemData,
    // never by row.
    const std::pair<const char*, int> behaviours[] = { { "Always", 100 }, { "Never", 101 }, { "If last activated", 1 },
        { "If among the two last activated", 2 }, { "If among the three last activated", 3 },
        { "If among the four last activated", 4 }, { "If among the five last activated", 5 } };
    for (const auto& [title, tag] : behaviours)
        m_outletLinkedEventBehaviour->addItem(localized(title, "event link behaviour entry"), tag);
    form->addRow(m_outletLinkEventBehaviour, m_outletLinkedEventBehaviour);
    m_outletOnlyLinkedEvents
        = checkbox(localized("Only accept linked events", "settings inspector checkbox"), "outletOnlyLinkedEvents");
    form->addRow(m_outletOnlyLinkedEvents);
    m_outletLinkedEvents = new QTableWidget(0, 1, this);
    m_outletLinkedEvents->setObjectName(QStringLiteral("outletLinkedEvents"));
    m_outletLinkedEvents->setHorizontalHeaderLabels({ localized("Linked events", "settings inspector table") });
    m_outletLinkedEvents->horizontalHeader()->setStretchLastSection(true);
    m_outletLinkedEvents->verticalHeader()->hide();
    // With selection and text editing off, the check box is the only part of a row that reacts to
    // the user.
    m_outletLinkedEvents->setSelectionMode(QAbstractItemView::NoSelection);
    m_outletLinkedEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outletLinkedEvents->setMinimumHeight(160);
    outer->addWidget(m_outletLinkedEvents, 1);
    outer->addStretch();

    // Tab goes from the name straight to the two times, past the hot key field and the check boxes
    // that lie between them in the form.
    setTabOrder(m_outletName, m_outletBeforeTime);
    setTabOrder(m_outletBeforeTime, m_outletAfterTime);

    // The signals activated, clicked and textEdited come from the user only, not from
    // setCurrentIndex, setCheckState or setText. A refresh can therefore fill the controls without
    // its values being written back to the board.
    connect(m_popupType, &QComboBox::activated, this, &InspectorSettingsViewController::popupTypeChosen);
    connect(
        m_outletOverlapHighlight, &QCheckBox::clicked, this, &InspectorSettingsViewController::overlapHighlightClicked);
    connect(
        m_outletEnableAfterTime, &QCheckBox::clicked, this, &InspectorSettingsViewController::enableTimeAfterClicked);
    connect(
        m_outletRestartAfterTime, &QCheckBox::clicked, this, &InspectorSettingsViewController::restartAfterTimeClicked);
    connect(m_liveComment, &QComboBox::activated, this, &InspectorSettingsViewController::liveCommentChosen);
    connect(
        m_outletOnlyLinkedEvents, &QCheckBox::clicked, this, &InspectorSettingsViewController::onlyLinkedEventsClicked);
    connect(m_outletLinkedEventBehaviour, &QComboBox::activated, this,
        &InspectorSettingsViewController::linkedEventBehaviourChosen);
    connect(m_outletTriggerEvent, &QComboBox::activated, this, &InspectorSettingsViewController::triggerEventChosen);
    connect(m_outletTriggerEventOrder, &QComboBox::activated, this,
        &InspectorSettingsViewController::triggerEventOrderChosen);
    connect(m_outletName, &QLineEdit::textEdited, this, &InspectorSettingsViewController::nameEdited);
    connect(m_outletName, &QLineEdit::editingFinished, this, &InspectorSettingsViewController::nameEditingFinished);
    connect(m_outletBeforeTime, &QLineEdit::textEdited, this, &InspectorSettingsViewController::fieldChanged);
    connect(m_outletAfterTime, &QLineEdit::textEdited, this, &InspectorSettingsViewController::fieldChanged);
    // Sent on Return and on focus loss. Until then typing only reaches fieldChanged, and the
    // button keeps its stored time.
    connect(m_outletBeforeTime, &QLineEdit::editingFinished, this,
        [this] { timeEditingFinished(m_outletBeforeTime, SettingsKey::beforeClickTime); });
    connect(m_outletAfterTime, &QLineEdit::editingFinished, this,
        [this] { timeEditingFinished(m_outletAfterTime, SettingsKey::afterClickTime); });
    // Unlike the signals above, itemChanged also fires for changes made by code. The flag is set
    // while reloadLinkedEvents fills the table, so those changes are not taken for clicks.
    connect(m_outletLinkedEvents, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_reloadingTable && item)
            linkedEventClicked(item->row());
    });
}

InspectorSettingsViewController::~InspectorSettingsViewController()
{
    // The field is a child widget and is deleted only by the base class destructor, after this
    // object's own part is gone. It must not keep pointing here until then.
    m_outletHotkey->setHotKeyDelegate(nullptr);
}

void InspectorSettingsViewController::viewDidLoad()
{
    // Clearing first keeps the kinds from being listed twice if this runs again.
    m_popupType->clear();
    // The row text must be exactly localizedTypeName(type): the refresh finds the row by that
    // text, and popupTypeChosen turns the text back into the kind.
    for (HighlightButtonType type : kindOrder)
        m_popupType->addItem(localizedTypeName(type), static_cast<int>(type));
    m_outletHotkey->setHotKeyDelegate(this);
    update();
}

void InspectorSettingsViewController::showEvent(QShowEvent* event)
{
    QorlViewController::showEvent(event);
    // Counterpart of hideEvent: the delegate taken away on hiding is given back each time the
    // inspector is shown.
    m_outletHotkey->setHotKeyDelegate(this);
}

void InspectorSettingsViewController::hideEvent(QHideEvent* event)
{
    // A hidden inspector never receives captured keys.
    m_outletHotkey->setHotKeyDelegate(nullptr);
    QorlViewController::hideEvent(event);
}

std::shared_ptr<Highlightscheme> InspectorSettingsViewController::scheme() const
{
    // Null once the document is gone, as m_document is a guarded pointer. Callers have to test the
    // result each time and not keep it from an earlier call.
    return m_document ? m_document->highlightscheme() : nullptr;
}

Highlightscheme::ButtonList InspectorSettingsViewController::selectedButtons() const
{
    auto board = scheme();
    return board ? board->selectedHighlightButtons() : Highlightscheme::ButtonList();
}

Highlightscheme::ButtonList InspectorSettingsViewController::selectedHighlightButtons() const
{
    // The event trigger handlers write to this filtered list instead of the full selection, so
    // buttons of other kinds never receive those two settings.
    Highlightscheme::ButtonList highlights;
    for (const auto& button : selectedButtons()) {
        if (button->type() == HighlightButtonType::Highlight)
            highlights.push_back(button);
    }
    return highlights;
}

std::shared_ptr<HighlightButton> InspectorSettingsViewController::selectedButton() const
{
    const auto selected = selectedButtons();
    // Null for several buttons too. hotKeyDidChange uses this to ignore a key captured while more
    // than one is selected.
    return selected.size() == 1 ? selected.front() : nullptr;
}

Highlightscheme::ButtonList InspectorSettingsViewController::linkedEventCandidates() const
{
    auto board = scheme();
    if (!board)
        return {};
    Highlightscheme::ButtonList candidates;
    for (const auto& button : board->highlightButtons()) {
        // Invisible buttons are not offered, even if one of the selected buttons is linked to
        // them.
        if (!button->isVisible())
            continue;
        const HighlightButtonType type = button->type();
        const bool event = type == HighlightButtonType::Event || type == HighlightButtonType::TimedEvent;
        // A Highlight counts only if it triggers events itself and is not part of the selection,
        // so an edited Highlight is not offered as its own link. Event and Timed Event buttons are
        // listed whether selected or not.
        const bool namingHighlight = type == HighlightButtonType::Highlight
            && button->triggerEvent() != HighlightEventTriggerActionType::never && !button->selected();
        if (event || namingHighlight)
            candidates.push_back(button);
    }
    // Sorted by name, then by the stored kind name, so an Event and a Highlight both called "Goal"
    // have a fixed order. Full ties keep the board's order. linkedEventClicked builds this list
    // anew and indexes it by table row, so the result has to be repeatable.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        const int order = localizedStandardCompare(a->name(), b->name());
        if (order != 0)
            return order < 0;
        return storedName(a->type()) < storedName(b->type());
    });
    return candidates;
}

// --- refresh

void InspectorSettingsViewController::update()
{
    // Filling the controls can lead back here; the outer call is already going to show the current
    // state, so the inner one does nothing.
    if (m_updating)
        return;
    // The enabled states are set once at the end: a field that is disabled even for a moment loses the focus.
    // A name typed for other buttons lands on them before the field shows the new selection.
    if (m_editingName && selectedButtons() != m_nameEditButtons)
        nameEditingFinished();
    // From here on enable() only notes the wanted states. The name commit above has to come
    // earlier, because it reads the text that the refresh is about to replace.
    m_updating = true;
    // Everything is switched off first and the fill methods only switch on, so an early return in
    // them leaves the remaining controls off.
    resetControls();
    const auto selected = selectedButtons();
    if (selected.size() == 1)
        showSingleSelection(*selected.front());
    else if (!selected.empty())
        showMultipleSelection(selected);
    auto board = scheme();
    // Also done without a board or a selection: the empty list drops the variables of a board that
    // is no longer there.
    m_outletName->setVariables(board ? board->variables() : std::vector<std::shared_ptr<HighlightVariable>>());
    m_updating = false;
    // The type label has no enable() call of its own and copies the popup's final state here.
    if (const auto type = m_pendingEnabled.find(m_popupType); type != m_pendingEnabled.end())
        m_pendingEnabled[m_labelType] = type->second;
    // Moved to a local map before it is applied. Disabling the focused field makes it lose the
    // focus and emit editingFinished, whose handler may call update() again; that call fills and
    // clears the member while this loop is still running.
    const auto pending = std::move(m_pendingEnabled);
    m_pendingEnabled.clear();
    for (const auto& [widget, on] : pending)
        widget->setEnabled(on);
}

void InspectorSettingsViewController::enable(QWidget* widget, bool on)
{
    // A later call for the same widget replaces the earlier one. When the reset notes "off" for
    // the name field and the fill then notes "on", only "on" is applied, and the field keeps its
    // focus and cursor. Outside a refresh, as in enableTimeAfterClicked, the state takes effect at
    // once.
    if (m_updating)
        m_pendingEnabled[widget] = on;
    else
        widget->setEnabled(on);
}

void InspectorSettingsViewController::resetControls()
{
    m_outletLinkedEvents->clearSelection();
    // Must happen before rows are selected again, otherwise an old "Multiple values" entry would
    // stay in the popup and a second one could be added to it.
    removeMultipleEntries();
    for (QCheckBox* box :
        { m_outletEnableAfterTime, m_outletOverlapHighlight, m_outletOnlyLinkedEvents, m_outletRestartAfterTime })
        box->setTristate(false);
    showNoSelection();
}

void InspectorSettingsViewController::showNoSelection()
{
    for (QWidget* control : std::initializer_list<QWidget*> { m_popupType, m_outletBeforeTime, m_outletOverlapHighlight,
             m_outletEnableAfterTime, m_outletAfterTime, m_outletRestartAfterTime, m_liveComment, m_outletTriggerEvent,
             m_outletTriggerEventOrder, m_outletLinkedEventBehaviour, m_outletOnlyLinkedEvents })
        enable(control, false);
    enable(m_outletName, false);
    enable(m_outletHotkey, false);
    // Emptied here because the fill methods set it only for a single button that has a usable hot
    // key.
    m_outletHotkey->setHotKey(std::nullopt);
    for (QLabel* shown : { m_labelBeforeTime, m_labelAfterTime, m_labelHotkey, m_labelName })
        enable(shown, false);
    // While a name is being typed the field belongs to the user: setting its text would move the
    // cursor and drop the undo history. The fill methods make the same test.
    if (!m_editingName)
        m_outletName->setText(QString());
    m_outletName->setPlaceholderText(QString());
    m_popupType->setCurrentIndex(0);
    m_outletTriggerEvent->setCurrentIndex(0);
    m_outletTriggerEventOrder->setCurrentIndex(0);
    enable(m_labelTriggerEvent, false);
    enable(m_outletLiveComment, false);
    m_outletBeforeTime->setText(secondsText(0));
    m_outletBeforeTime->setPlaceholderText(QString());
    m_outletAfterTime->setText(secondsText(0));
    m_outletAfterTime->setPlaceholderText(QString());
    setChecked(m_outletEnableAfterTime, false);
    setChecked(m_outletOnlyLinkedEvents, false);
    setChecked(m_outletRestartAfterTime, true);
    enable(m_outletLinkEventBehaviour, false);
    enable(m_outletLinkedEventBehaviour, false);
    // Selected by tag, since the row of an entry in this popup says nothing about its value.
    selectData(m_outletLinkedEventBehaviour, static_cast<int>(HighlightEventBehaviour::alwaysLink));
    selectData(m_liveComment, 0);
    enable(m_outletLinkedEvents, false);
    // The table takes up space only when needed. The fill methods show it again when the selected
    // Highlights accept linked events only.
    m_outletLinkedEvents->hide();
}

void InspectorSettingsViewController::showSingleSelection(const HighlightButton& button)
{
    // Builds on the reset state and adds controls by kind. A Visual button gets type and name;
    // Event and Timed Event also get the hot key; Toggle adds the times; a Highlight gets
    // everything.
    const HighlightButtonType type = button.type();
    enable(m_popupType, true);
    m_popupType->setCurrentIndex(m_popupType->findText(localizedTypeName(type)));
    enable(m_liveComment, false);

    enable(m_outletName, true);
    // Shows the raw name, the same form that nameEdited remembers as the old name.
    if (!m_editingName)
        m_outletName->setText(button.rawName());
    enable(m_labelName, true);

    if (type == HighlightButtonType::Visual) {
        enable(m_labelHotkey, false);
    } else {
        enable(m_outletHotkey, true);
        enable(m_labelHotkey, true);
        const auto& hotKey = button.hotKey();
        // A hot key lacking its text or its key code is not shown; the field then stays empty from
        // the reset.
        if (hotKey && hotKey->stringValue() && hotKey->keyCode())
            m_outletHotkey->setHotKey(hotKey);
    }

    if (type == HighlightButtonType::Highlight || type == HighlightButtonType::Toggle) {
        enable(m_outletBeforeTime, true);
        m_outletBeforeTime->setText(secondsText(button.beforeClickTime()));
        enable(m_labelBeforeTime, true);
        enable(m_outletEnableAfterTime, true);
        setChecked(m_outletEnableAfterTime, button.enableAfterClickTime());
        m_outletAfterTime->setText(secondsText(button.afterClickTime()));
        // The lag time is filled in above even when it is switched off, but it and its companions
        // can be edited only while the automatic end is on.
        enable(m_outletAfterTime, button.enableAfterClickTime());
        enable(m_outletRestartAfterTime, button.enableAfterClickTime());
        setChecked(m_outletRestartAfterTime, button.restartAfterTime());
        enable(m_labelAfterTime, button.enableAfterClickTime());
    }
    // All that follows exists for Highlights only; for other kinds it stays disabled and the
    // linked events table hidden.
    if (type != HighlightButtonType::Highlight)
        return;
    enable(m_outletOverlapHighlight, true);
    setChecked(m_outletOverlapHighlight, button.overlapHighlight());
    enable(m_outletLiveComment, true);
    enable(m_liveComment, true);
    selectData(m_liveComment, static_cast<int>(button.liveComment()));
    enable(m_outletLinkEventBehaviour, true);
    enable(m_outletLinkedEventBehaviour, true);
    selectData(m_outletLinkedEventBehaviour, static_cast<int>(button.eventLinkBehaviour()));
    enable(m_outletOnlyLinkedEvents, true);
    setChecked(m_outletOnlyLinkedEvents, button.onlyAcceptLinkedEvents());
    enable(m_labelTriggerEvent, true);
    enable(m_outletTriggerEvent, true);
    // Selected by row, which works because the four rows were added in the order of the enum
    // values 0 to 3.
    m_outletTriggerEvent->setCurrentIndex(static_cast<int>(button.triggerEvent()));
    enable(m_outletTriggerEventOrder, true);
    m_outletTriggerEventOrder->setCurrentIndex(static_cast<int>(button.triggerEventOrder()));
    if (button.onlyAcceptLinkedEvents()) {
        enable(m_outletLinkedEvents, true);
        m_outletLinkedEvents->show();
        // The candidates, the links and the cleared multi list must all be in place before the
        // reload, which reads them to work out the check states.
        m_linkedEvents = linkedEventCandidates();
        m_selectedLinkedEvents = button.highlightLinks();
        m_selectedLinkedEventsMulti.clear();
        reloadLinkedEvents();
    }
}

void InspectorSettingsViewController::showMultipleSelection(const Highlightscheme::ButtonList& buttons)
{
    enable(m_outletName, true);
    enable(m_labelName, true);
    if (!m_editingName) {
        const auto name = commonValueAs<QString>(buttons, SettingsKey::name);
        m_outletName->setText(name.value_or(QString()));
        // An empty field with this placeholder stands for differing names; without the placeholder
        // it stands for a common name that is empty.
        m_outletName->setPlaceholderText(name ? QString() : m_multipleLocalizedString);
    }

    enable(m_popupType, true);
    const auto type = commonValueAs<HighlightButtonType>(buttons, SettingsKey::type);
    // With mixed kinds, such as a Highlight and an Event, only name and type can be edited. The
    // extra entry shows that the kinds differ, and choosing a real kind gives it to all of them.
    if (!type) {
        addMultipleEntry(m_popupType, m_multipleLocalizedString);
        return;
    }
    m_popupType->setCurrentIndex(m_popupType->findText(localizedTypeName(*type)));
    // Several buttons of one other kind also stop here, with name and type as the only editable
    // controls.
    if (*type != HighlightButtonType::Highlight)
        return;

    enable(m_outletBeforeTime, true);
    enable(m_labelBeforeTime, true);
    enable(m_outletLinkEventBehaviour, true);
    const auto before = commonValueAs<double>(buttons, SettingsKey::beforeClickTime);
    m_outletBeforeTime->setText(before ? secondsText(*before) : QString());
    // Text and placeholder work as a pair: lead times of 5 and 8 seconds give an empty text and
    // "Multiple values" behind it. timeEditingFinished recognises that pair and leaves the times
    // alone.
    m_outletBeforeTime->setPlaceholderText(before ? QString() : m_multipleLocalizedString);

    enable(m_outletOverlapHighlight, true);
    if (const auto overlap = commonValueAs<bool>(buttons, SettingsKey::overlapHighlight))
        setChecked(m_outletOverlapHighlight, *overlap);
    else
        setMixed(m_outletOverlapHighlight);

    enable(m_outletEnableAfterTime, true);
    if (const auto enabled = commonValueAs<bool>(buttons, SettingsKey::enableAfterClickTime)) {
        setChecked(m_outletEnableAfterTime, *enabled);
        enable(m_outletAfterTime, *enabled);
        enable(m_labelAfterTime, *enabled);
        enable(m_outletRestartAfterTime, *enabled);
    } else {
        setMixed(m_outletEnableAfterTime);
        // If only some buttons end automatically, the lag time controls stay usable, so that those
        // buttons can still be edited.
        enable(m_outletAfterTime, true);
        enable(m_labelAfterTime, true);
        enable(m_outletRestartAfterTime, true);
    }
    const auto after = commonValueAs<double>(buttons, SettingsKey::afterClickTime);
    m_outletAfterTime->setText(after ? secondsText(*after) : QString());
    m_outletAfterTime->setPlaceholderText(after ? QString() : m_multipleLocalizedString);
    if (const auto restart = commonValueAs<bool>(buttons, SettingsKey::restartAfterTime))
        setChecked(m_outletRestartAfterTime, *restart);
    else
        setMixed(m_outletRestartAfterTime);

    enable(m_liveComment, true);
    enable(m_outletLiveComment, true);
    if (const auto when = commonValueAs<HighlightButtonLiveComment>(buttons, SettingsKey::liveComment))
        m_liveComment->setCurrentIndex(static_cast<int>(*when));
    else
        addMultipleEntry(m_liveComment, m_multipleLocalizedString);

    enable(m_labelTriggerEvent, true);
    enable(m_outletTriggerEvent, true);
    if (const auto when = commonValueAs<HighlightEventTriggerActionType>(buttons, SettingsKey::triggerEvent))
        m_outletTriggerEvent->setCurrentIndex(static_cast<int>(*when));
    else
        addMultipleEntry(m_outletTriggerEvent, m_multipleLocalizedString);
    enable(m_outletTriggerEventOrder, true);
    if (const auto order = commonValueAs<HighlightTriggerOrder>(buttons, SettingsKey::triggerEventOrder))
        m_outletTriggerEventOrder->setCurrentIndex(static_cast<int>(*order));
    else
        addMultipleEntry(m_outletTriggerEventOrder, QStringLiteral("-"));

    enable(m_outletLinkedEventBehaviour, true);
    if (const auto behaviour = commonValueAs<HighlightEventBehaviour>(buttons, SettingsKey::eventLinkBehaviour))
        selectData(m_outletLinkedEventBehaviour, static_cast<int>(*behaviour));
    else
        addMultipleEntry(m_outletLinkedEventBehaviour, m_multipleLocalizedString);

    enable(m_outletOnlyLinkedEvents, true);
    const auto only = commonValueAs<bool>(buttons, SettingsKey::onlyAcceptLinkedEvents);
    // If the buttons disagree, the box is mixed and the links stay hidden. Clicking the box
    // settles the value for all of them, and the refresh after that click decides about the table.
    if (!only) {
        setMixed(m_outletOnlyLinkedEvents);
        return;
    }
    setChecked(m_outletOnlyLinkedEvents, *only);
    if (*only) {
        enable(m_outletLinkedEvents, true);
        m_outletLinkedEvents->show();
        m_linkedEvents = linkedEventCandidates();
        m_selectedLinkedEvents.clear();
        m_selectedLinkedEventsMulti.clear();
        // One list of links per selected button, so that linkedEventState can count how many of
        // them link to a candidate.
        for (const auto& button : buttons)
            m_selectedLinkedEventsMulti.push_back(button->highlightLinks());
        reloadLinkedEvents();
    }
}

// --- linked events

Qt::CheckState InspectorSettingsViewController::linkedEventState(const HighlightButton& candidate) const
{
    // Compares addresses: two buttons with the same name are still different links.
    const auto contains = [&candidate](const Highlightscheme::ButtonList& list) {
        return std::any_of(
            list.begin(), list.end(), [&candidate](const auto& link) { return link.get() == &candidate; });
    };
    if (selectedButtons().size() < 2)
        return contains(m_selectedLinkedEvents) ? Qt::Checked : Qt::Unchecked;
    // Needed because zero of zero lists would pass the "all of them" test below and show every row
    // as checked.
    if (m_selectedLinkedEventsMulti.empty())
        return Qt::Unchecked;
    // With three buttons selected, a candidate linked by all three is checked, one linked by two
    // is partially checked, and one linked by none is unchecked.
    const auto linking
        = std::count_if(m_selectedLinkedEventsMulti.begin(), m_selectedLinkedEventsMulti.end(), contains);
    if (linking == static_cast<std::ptrdiff_t>(m_selectedLinkedEventsMulti.size()))
        return Qt::Checked;
    return linking == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

void InspectorSettingsViewController::reloadLinkedEvents()
{
    // Covers the whole fill, since each new item can emit itemChanged. It has to be reset at the
    // end, or later clicks would be ignored.
    m_reloadingTable = true;
    m_outletLinkedEvents->setRowCount(static_cast<int>(m_linkedEvents.size()));
    for (std::size_t row = 0; row < m_linkedEvents.size(); ++row) {
        const auto& candidate = m_linkedEvents[row];
        auto* item = new QTableWidgetItem(
            candidate->name() + QStringLiteral(" (") + localizedTypeName(candidate->type()) + QStringLiteral(")"));
        // Tristate is needed for a row that only some of the buttons link to. It also makes a
        // click pass through the partial state, so the state after a click does not tell what the
        // user wanted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
        const Qt::CheckState state = linkedEventState(*candidate);
        item->setCheckState(state);
        // linkedEventClicked decides by this copy and not by the check state that the click left
        // behind.
        item->setData(previousStateRole, static_cast<int>(state));
        m_outletLinkedEvents->setItem(static_cast<int>(row), 0, item);
    }
    m_reloadingTable = false;
}

void InspectorSettingsViewController::linkedEventClicked(int row)
{
    auto board = scheme();
    if (!board || !m_outletLinkedEvents->isEnabled())
        return;
    QTableWidgetItem* item = m_outletLinkedEvents->item(row, 0);
    // Built anew with the same rules and order that filled the table, so that the row number leads
    // to the button shown there.
    const auto candidates = linkedEventCandidates();
    if (!item || row < 0 || static_cast<std::size_t>(row) >= candidates.size()) {
        // The row no longer fits the candidates; reloading the table brings both together again
        // without changing a link.
        update();
        return;
    }
    const auto candidate = candidates[static_cast<std::size_t>(row)];
    const auto shown = static_cast<Qt::CheckState>(item->data(previousStateRole).toInt());
    const auto selected = selectedButtons();
    // Some of the selected buttons link to this candidate: the click completes the set. If A and B
    // link to it and C does not, only C gets the link and the row comes back checked.
    if (shown == Qt::PartiallyChecked) {
        for (const auto& button : selected) {
            if (button == candidate)
                continue;
            auto links = button->highlightLinks();
            // Buttons that already have the link are skipped, so it is not entered twice.
            if (std::find(links.begin(), links.end(), candidate) != links.end())
                continue;
            links.push_back(candidate);
            button->setHighlightLinks(links);
        }
        // The links were set on the buttons directly, so the change is counted here, once for the
        // whole click.
        board->incrementChangeCounter();
    } else if (selected.size() == 1) {
        selected.front()->toggleLink(candidate);
    }
    // Also replaces the state the click put into the check box with the one that follows from the
    // stored links.
    update();
}

// --- actions

void InspectorSettingsViewController::popupTypeChosen(int index)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty())
        return;
    // "Multiple values" is not a kind. Choosing it again stores nothing and only restores the
    // display.
    if (m_popupType->itemData(index).toInt() == multipleEntryTag) {
        update();
        return;
    }
    board->setButtonsType(selected, highlightButtonTypeFromLocalizedName(m_popupType->itemText(index)));
    // The kind decides which controls are available, so the panel is filled again.
    update();
}

void InspectorSettingsViewController::overlapHighlightClicked()
{
    auto board = scheme();
    const auto selected = selectedButtons();
    // isOn may switch the box itself from mixed to on, so the value stored and the state shown
    // agree.
    if (board && !selected.empty())
        board->setButtonsBool(selected, SettingsKey::overlapHighlight, isOn(m_outletOverlapHighlight));
}

void InspectorSettingsViewController::enableTimeAfterClicked()
{
    // Read once, because the answer drives both the dependent controls and the stored value.
    const bool on = isOn(m_outletEnableAfterTime);
    // Runs outside a refresh, so these three change at once, even if no board is there to store
    // the value.
    enable(m_outletAfterTime, on);
    enable(m_outletRestartAfterTime, on);
    enable(m_labelAfterTime, on);
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsBool(selected, SettingsKey::enableAfterClickTime, on);
}

void InspectorSettingsViewController::restartAfterTimeClicked()
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsBool(selected, SettingsKey::restartAfterTime, isOn(m_outletRestartAfterTime));
}

void InspectorSettingsViewController::liveCommentChosen(int index)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    // Read from the tag, not from the row. Nothing is stored when the tag does not convert to a
    // value.
    const auto when = highlightButtonLiveComment(m_liveComment->itemData(index).toInt());
    if (board && !selected.empty() && when)
        board->setButtonsLiveComment(selected, *when);
}

void InspectorSettingsViewController::onlyLinkedEventsClicked()
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty())
        return;
    board->setButtonsBool(selected, SettingsKey::onlyAcceptLinkedEvents, isOn(m_outletOnlyLinkedEvents));
    // The table of linked events appears or disappears with this setting, which only a refresh
    // does.
    update();
}

void InspectorSettingsViewController::linkedEventBehaviourChosen(int index)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    // The tag is the stored number, for example 3 for "If among the three last activated". A tag
    // that gives no behaviour is ignored.
    const auto behaviour = highlightEventBehaviour(m_outletLinkedEventBehaviour->itemData(index).toInt());
    if (board && !selected.empty() && behaviour)
        board->setButtonsEventBehaviour(selected, *behaviour);
}

void InspectorSettingsViewController::triggerEventChosen(int index)
{
    auto board = scheme();
    const auto highlights = selectedHighlightButtons();
    if (!board || highlights.empty())
        return;
    // The row is cast to the enum below, so it must be 0 to 3. A "Multiple values" entry comes
    // after them at row 4 and fails the test.
    const bool entry = index >= 0 && index <= 3 && m_outletTriggerEvent->itemData(index).toInt() != multipleEntryTag;
    if (entry)
        board->setButtonsEventTriggerAction(highlights, static_cast<HighlightEventTriggerActionType>(index));
    // Runs for the extra entry too, which puts the popup back to what the buttons hold.
    update();
}

void InspectorSettingsViewController::triggerEventOrderChosen(int index)
{
    auto board = scheme();
    const auto highlights = selectedHighlightButtons();
    if (!board || highlights.empty())
        return;
    // Two real rows, 0 and 1; the dash would be row 2 and stores nothing.
    const bool entry
        = index >= 0 && index <= 1 && m_outletTriggerEventOrder->itemData(index).toInt() != multipleEntryTag;
    if (entry)
        board->setButtonsTriggerOrder(highlights, static_cast<HighlightTriggerOrder>(index));
    update();
}

void InspectorSettingsViewController::hotKeyDidChange(HotKeyField&, const std::optional<HotKey>& hotKey)
{
    // With several buttons a binding would be given to all of them at once: it is not stored.
    if (auto button = selectedButton())
        button->setHotKey(hotKey);
}

// --- text fields

void InspectorSettingsViewController::nameEdited(const QString& text)
{
    // The first keystroke fixes which buttons are edited and remembers their names; each further
    // one renames the same buttons, even if the selection has changed in the meantime. The change
    // becomes one board step only in nameEditingFinished.
    auto board = scheme();
    if (!board)
        return;
    if (!m_editingName) {
        m_nameEditButtons = selectedButtons();
        if (m_nameEditButtons.empty())
            return;
        m_editingName = true;
        // Taken before the loop below overwrites the name, and only once per edit, so it stays the
        // name from before the first keystroke.
        for (const auto& button : m_nameEditButtons)
            button->setOldName(button->rawName());
    }
    for (const auto& button : m_nameEditButtons) {
        button->setName(text);
        button->setNeedsDisplay();
    }
    fieldChanged();
}

void InspectorSettingsViewController::nameEditingFinished()
{
    // Reached from the field's signal and from update(). Return followed by a focus loss calls it
    // twice, and the second call finds nothing left to do.
    if (!m_editingName)
        return;
    // Cleared before the board is changed, so that a refresh or focus loss caused by that change
    // cannot commit the same name a second time.
    m_editingName = false;
    // The buttons whose names were typed, also when the selection has moved on meanwhile.
    const Highlightscheme::ButtonList buttons = std::move(m_nameEditButtons);
    // A moved-from list is valid but its content is unspecified; clearing makes it surely empty
    // for the next edit.
    m_nameEditButtons.clear();
    auto board = scheme();
    if (!board || buttons.empty())
        return;
    // The old names are still set while this runs and are dropped only afterwards.
    board->setButtonsString(buttons, SettingsKey::name, m_outletName->text());
    for (const auto& button : buttons)
        button->setOldName(std::nullopt);
}

void InspectorSettingsViewController::timeEditingFinished(QLineEdit* field, HighlightButtonSetValueForType key)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    // Losing the focus because the field was disabled also ends up here; the text is then not
    // taken as input.
    if (!board || selected.empty() || !field->isEnabled())
        return;
    if (field->text().isEmpty() && !field->placeholderText().isEmpty())
        return; // "Multiple values" left as it was
    bool ok = false;
    // The user's notation comes first: in a German locale "2,5" gives 2.5. If the locale rejects
    // the text, the plain notation with a decimal point is tried.
    double seconds = QLocale().toDouble(field->text().trimmed(), &ok);
    if (!ok)
        seconds = field->text().trimmed().toDouble(&ok);
    // A lead or lag time must be a real span: anything else shows the stored value again.
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        update();
        return;
    }
    board->setButtonsDouble(selected, key, seconds);
}

void InspectorSettingsViewController::fieldChanged()
{
    // Counts a change while the user is still typing, before the value itself is committed.
    if (auto board = scheme())
        board->incrementChangeCounter();
}

// --- control helpers

void InspectorSettingsViewController::addMultipleEntry(QComboBox* popup, const QString& title)
{
    // Added at the end, so the rows of the real entries keep their numbers: with three live
    // comment entries at 0 to 2 it becomes row 3. Selecting it from code does not emit activated.
    popup->addItem(title, multipleEntryTag);
    popup->setCurrentIndex(popup->count() - 1);
}

void InspectorSettingsViewController::removeMultipleEntries()
{
    for (QComboBox* popup :
        { m_popupType, m_liveComment, m_outletLinkedEventBehaviour, m_outletTriggerEvent, m_outletTriggerEventOrder }) {
        // Goes backwards, because removing a row moves up the ones after it. Real entries are
        // kept, as no tag of theirs is -1.
        for (int index = popup->count() - 1; index >= 0; --index) {
            if (popup->itemData(index).toInt() == multipleEntryTag)
                popup->removeItem(index);
        }
    }
}

void InspectorSettingsViewController::selectData(QComboBox* popup, int tag)
{
    const int index = popup->findData(tag);
    // An unknown tag leaves the current entry as it is instead of clearing the popup.
    if (index >= 0)
        popup->setCurrentIndex(index);
}

// --- variable menu

QMenu* InspectorSettingsViewController::makeVariableMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("variableMenu"));
    // The focus and the selected text are read while the menu is built, and the entries keep that
    // state afterwards.
    const bool editing = m_outletName->isEnabled() && m_outletName->hasFocus();
    const bool selection = editing && m_outletName->hasSelectedText();
    QAction* showAll = menu->addAction(localized("Show all available variables", "highlightscheme document"));
    connect(showAll, &QAction::triggered, this, [this] {
        // Tested on click, not when the menu is built, since the document may have gone in
        // between.
        if (m_document)
            m_document->variablesShow(window());
    });
    QAction* add = menu->addAction(localized("Use selected text as variable", "highlightscheme document"));
    // The two conversions need selected text in a focused name field; selected text alone is not
    // enough.
    add->setEnabled(selection);
    connect(add, &QAction::triggered, this, [this] { useSelectedTextAsVariable(false); });
    QAction* addAll = menu->addAction(
        localized("Use selected text as variable everywhere", "variables menu item in highlightscheme editor"));
    addAll->setEnabled(selection);
    connect(addAll, &QAction::triggered, this, [this] { useSelectedTextAsVariable(true); });
    auto board = scheme();
    // Without a board there are no variables to list, and the menu consists of the three fixed
    // entries.
    if (!board)
        return menu;
    const auto addSection = [this, menu, editing](const QString& title, const QStringList& names) {
        // An empty group leaves neither a separator nor a title behind.
        if (names.isEmpty())
            return;
        menu->addSeparator();
        // The group's title is a disabled entry, so it can be read but not chosen.
        menu->addAction(title)->setEnabled(false);
        for (const QString& name : names) {
            QAction* item = menu->addAction(name);
            item->setEnabled(editing);
            connect(item, &QAction::triggered, this, [this, name] { useVariable(name); });
        }
    };
    QStringList names, calculations;
    for (const auto& variable : board->variables()) {
        // Reserved names are left out of both groups; the menu offers only the others.
        if (!Highlightscheme::reservedVariableNames().contains(variable->name()))
            names << variable->name();
    }
    for (const auto& variable : board->variablesCalculation()) {
        if (!Highlightscheme::reservedVariableNames().contains(variable->name()))
            calculations << variable->name();
    }
    addSection(localized("Variables", "variables menu item in highlightscheme editor"), names);
    addSection(localized("Calculation variables", "variables menu item in highlightscheme editor"), calculations);
    return menu;
}

void InspectorSettingsViewController::useSelectedTextAsVariable(bool everywhere)
{
    auto board = scheme();
    if (!board || !m_outletName->hasSelectedText())
        return;
    QString name = m_outletName->selectedText();
    // Selecting by mouse easily catches a neighbouring space. Only spaces are cut off, and a
    // selection made of nothing else ends the action.
    while (name.startsWith(u' '))
        name.remove(0, 1);
    while (name.endsWith(u' '))
        name.chop(1);
    if (name.isEmpty())
        return;
    if (everywhere)
        board->useTextAsVariableEverywhere(name);
    const qsizetype start = m_outletName->selectionStart();
    QString text = m_outletName->text();
    // The closing bracket goes in first, so that the start position still holds for the opening
    // one. With "Pass left" and "left" selected, start is 5 and size 4: "]" at 9 gives "Pass
    // left]", then "[" at 5 gives "Pass [left]".
    text.insert(start + m_outletName->selectedText().size(), u']');
    text.insert(start, u'[');
    m_outletName->setText(text);
    // setText does not emit textEdited, so nameEdited is not called and the new name has to be
    // stored here.
    const auto selected = selectedButtons();
    if (!selected.empty())
        board->setButtonsString(selected, SettingsKey::name, text);
    // The live edit has landed as its own step.
    m_editingName = false;
    // Ends the typing state without nameEditingFinished, whose later call then returns at once and
    // adds no second step.
    m_nameEditButtons.clear();
    for (const auto& button : selected)
        button->setOldName(std::nullopt);
    if (!everywhere)
        board->addVariable(name);
    // Fetched after the board calls above, so that the field also knows the variable just made.
    m_outletName->setVariables(board->variables());
}

void InspectorSettingsViewController::useVariable(const QString& name)
{
    // The field does the insertion itself; nothing is stored on the board from here.
    m_outletName->addVariableToText(name);
}
