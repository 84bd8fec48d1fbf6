/*
 * Ties two pop-ups and two check boxes to the stored timeline preferences. The constructor makes
 * the controls, viewDidLoad fills and connects them, and showStoredValues selects what is stored.
 * Three of the four controls store their value and then have the open timelines redrawn through
 * refreshOpenTimelines; the row insertion order is only stored.
 */
#include "app/ui/PreferencesTimelineViewController.h"

#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/PopUpSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace {
using TimelineKeys = PreferenceIdentifier::Timeline;
} // namespace

PreferencesTimelineViewController::PreferencesTimelineViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesTimelineViewController", localized("Timeline", "preferences pane title"));
    m_rowAppearancePopUp = makePanePopUp(this, "rowAppearancePopUp");
    m_rowInsertionPopUp = makePanePopUp(this, "rowInsertionPopUp");
    m_showCount = new QCheckBox(localized("Show the number of highlights of each row", "preferences timeline"), this);
    m_showCount->setObjectName(QStringLiteral("showCountInTimeline"));
    m_showNumbers = new QCheckBox(localized("Show the numbers of the highlights", "preferences timeline"), this);
    m_showNumbers->setObjectName(QStringLiteral("showNumbersInTimeline"));
    form->addRow(localized("Row appearance:", "preferences timeline label"), m_rowAppearancePopUp);
    form->addRow(localized("New rows while tagging:", "preferences timeline label"), m_rowInsertionPopUp);
    form->addRow(QString(), m_showCount);
    form->addRow(QString(), m_showNumbers);
}

void PreferencesTimelineViewController::viewDidLoad()
{
    // As on the playback pane, the English text is both the translation key and the stored value,
    // so rewording an entry leaves choices already stored without a match.
    const char* appearanceComment = "The way a row is displayed in the timeline.";
    m_rowAppearancePopUp->clear();
    for (const char* value : { "Show highlights in colour", "Show row in colour", "Show row name in colour" })
        addPopUpItem(m_rowAppearancePopUp, localized(value, appearanceComment), QLatin1String(value));

    const char* insertionComment = "Row insertion during highlighting type";
    m_rowInsertionPopUp->clear();
    for (const char* value :
        { "By name ascending", "By name descending", "By colour ascending", "By colour descending" })
        addPopUpItem(m_rowInsertionPopUp, localized(value, insertionComment), QLatin1String(value));

    // Reacts to activated, so a selection made by showStoredValues neither stores nor redraws.
    connect(m_rowAppearancePopUp, &QComboBox::activated, this, [this] {
        storePopUpSelection(m_rowAppearancePopUp, QString::fromLatin1(TimelineKeys::timelineAppearanceColor));
        // Comes after the store, so that the redraw can pick up the new appearance.
        refreshOpenTimelines();
    });
    // Only rows made from now on follow the order: nothing to redraw.
    connect(m_rowInsertionPopUp, &QComboBox::activated, this,
        [this] { storePopUpSelection(m_rowInsertionPopUp, QString::fromLatin1(TimelineKeys::timelineRowInsertion)); });
    // The new state is not needed here: the box is bound to the preference, and the callback only
    // asks for the redraw.
    bindCheckBox(m_showCount, QString::fromLatin1(TimelineKeys::timelineShowHighlightCount),
        [](bool) { refreshOpenTimelines(); });
    bindCheckBox(m_showNumbers, QString::fromLatin1(TimelineKeys::timelineShowHighlightIndex),
        [](bool) { refreshOpenTimelines(); });
}

// The fallbacks repeat the first entry of each pop-up word for word; a fallback that differs from
// every entry's data would have nothing to select.
void PreferencesTimelineViewController::showStoredValues()
{
    selectPopUpItem(m_rowAppearancePopUp,
        Preferences::getString(
            QString::fromLatin1(TimelineKeys::timelineAppearanceColor), QStringLiteral("Show highlights in colour")));
    selectPopUpItem(m_rowInsertionPopUp,
        Preferences::getString(
            QString::fromLatin1(TimelineKeys::timelineRowInsertion), QStringLiteral("By name ascending")));
}

// Static and without any use of the pane's state, which is why the check box callbacks can call it
// without capturing the pane.
void PreferencesTimelineViewController::refreshOpenTimelines()
{
    // The shared controller's list is not typed to projects; for a document of another kind the
    // cast gives null and it is passed over.
    for (const auto& document : DocumentController::shared().documents()) {
        // refreshTimeline queues the redraw and skips a project that is gone by then.
        if (auto* project = qobject_cast<ProjectDocument*>(document.get()))
            project->refreshTimeline(true);
    }
}
