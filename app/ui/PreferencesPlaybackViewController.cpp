/*
 * Ties six pop-ups and two check boxes to stored playback preferences. The constructor only makes
 * the controls, still empty; viewDidLoad gives five pop-ups their fixed choices and connects all
 * the controls, and showStoredValues selects what the store holds. Entries carry the stored value
 * as item data, so titles can be translated without touching the store. The handlers hang on
 * QComboBox::activated, which Qt emits for the user's choice and not for a selection made by code,
 * so showing stored values writes nothing back. The screen pop-up stands apart: its entries are
 * rebuilt at each showing and its choice goes through Screens.
 */
#include "app/ui/PreferencesPlaybackViewController.h"

#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/PopUpSelection.h"
#include "video/ui/Screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QScreen>

namespace {
using PlaybackKeys = PreferenceIdentifier::Playback;

// The notification carries no object: it concerns whichever video views listen, not one of them.
void postWithoutObject(const char* name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr);
}

// Wraps the number as qlonglong, the type viewDidLoad gives the integer entries, so that the value
// looked for and the item data have the same QVariant type.
QVariant storedInteger(const char* key, qint64 fallback)
{
    return qlonglong(Preferences::getInt(QString::fromLatin1(key), fallback));
}
} // namespace

PreferencesPlaybackViewController::PreferencesPlaybackViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesPlaybackViewController", localized("Playback", "preferences pane title"));
    m_emptyAngleVideoPopUp = makePanePopUp(this, "emptyAngleVideoPopUp");
    m_subvideoOrderPopUp = makePanePopUp(this, "subvideoOrderPopUp");
    m_angleLayoutDots = makePanePopUp(this, "angleLayoutDots");
    m_drawingToolPosition = makePanePopUp(this, "drawingToolPosition");
    m_presentationMode = makePanePopUp(this, "presentationMode");
    m_fullscreenScreen = makePanePopUp(this, "fullscreenScreen");
    m_angleName = new QCheckBox(localized("Show the angle name on the video", "preferences playback"), this);
    m_angleName->setObjectName(QStringLiteral("displayAngleNameOnVideo"));
    m_fieldOverlay = new QCheckBox(localized("Enable the drawing tool's field overlay", "preferences playback"), this);
    m_fieldOverlay->setObjectName(QStringLiteral("drawingToolOverlay"));
    form->addRow(localized("Missing angle video:", "preferences playback label"), m_emptyAngleVideoPopUp);
    form->addRow(localized("Sub-video play order:", "preferences playback label"), m_subvideoOrderPopUp);
    form->addRow(localized("Angle dots:", "preferences playback label"), m_angleLayoutDots);
    form->addRow(localized("Sub-video drawing tool:", "preferences playback label"), m_drawingToolPosition);
    form->addRow(localized("Presentation mode:", "preferences playback label"), m_presentationMode);
    form->addRow(localized("Full screen on:", "preferences playback label"), m_fullscreenScreen);
    // The empty label keeps the check box in the field column, in line with the pop-ups above.
    form->addRow(QString(), m_angleName);
    form->addRow(QString(), m_fieldOverlay);
}

// Expects to run once per pane. The fixed pop-ups are cleared before filling, but connect adds a
// connection at each call, so after a second run one choice would be handled twice.
void PreferencesPlaybackViewController::viewDidLoad()
{
    // The English text serves twice, as the key of the translated title and as the stored value. A
    // choice therefore survives a change of language, but rewording an entry cuts it off from
    // values already stored and from the default in showStoredValues.
    const char* emptyComment = "type for how to display missing video in a mutli angle project";
    m_emptyAngleVideoPopUp->clear();
    for (const char* value : { "Display as black screen", "Display as PAL testing screen" })
        addPopUpItem(m_emptyAngleVideoPopUp, localized(value, emptyComment), QLatin1String(value));

    const char* orderComment = "type for how to order subvideo from the timeline";
    m_subvideoOrderPopUp->clear();
    for (const char* value : { "Row position in timeline, highlight start time", "Highlight start time" })
        addPopUpItem(m_subvideoOrderPopUp, localized(value, orderComment), QLatin1String(value));

    const char* dotsComment = "Type for when to show angle dots in video players";
    m_angleLayoutDots->clear();
    // The position in the list is the stored number: "Do not show" is 0, "Show all" 1, "Show
    // system defaults" 2 and "Show custom" 3. Reordering the titles, or inserting one before the
    // end, would change the meaning of numbers already stored.
    int dotsValue = 0;
    for (const char* title : { "Do not show", "Show all", "Show system defaults", "Show custom" })
        addPopUpItem(m_angleLayoutDots, localized(title, dotsComment), qlonglong(dotsValue++));

    // Here the numbers are written out, so the entries could be reordered without changing what is
    // stored.
    m_drawingToolPosition->clear();
    addPopUpItem(m_drawingToolPosition, localized("Default position", "drawing tool position in sub videos"), 0LL);
    addPopUpItem(m_drawingToolPosition, localized("Left", "drawing tool position in sub videos"), 1LL);
    addPopUpItem(m_drawingToolPosition, localized("Right", "drawing tool position in sub videos"), 2LL);

    m_presentationMode->clear();
    addPopUpItem(m_presentationMode, localized("Stay with the presented video", "sub video presentation mode"), 0LL);
    addPopUpItem(
        m_presentationMode, localized("Follow the active sub-video window", "sub video presentation mode"), 1LL);

    connect(m_emptyAngleVideoPopUp, &QComboBox::activated, this, [this] {
        // With no current entry, or one whose data is not text, nothing is stored and no video is
        // reset.
        const QVariant value = m_emptyAngleVideoPopUp->currentData(popUpCustomStringRole);
        if (value.typeId() != QMetaType::QString)
            return;
        // Stored before the notification goes out, so that a receiver reading the preference finds
        // the new choice.
        storePopUpSelection(m_emptyAngleVideoPopUp, QString::fromLatin1(PlaybackKeys::emptyAngleVideo));
        // Open multi-angle videos show their missing angles anew.
        postWithoutObject(NotificationName::resetAllAngles);
    });
    connect(m_subvideoOrderPopUp, &QComboBox::activated, this, [this] {
        storePopUpSelection(m_subvideoOrderPopUp, QString::fromLatin1(PlaybackKeys::Sub::subVideoOrderPlay));
    });
    connect(m_angleLayoutDots, &QComboBox::activated, this, [this] {
        // Tests whether there is a value, not whether it is non-zero: 0 is the valid choice "Do
        // not show".
        if (!m_angleLayoutDots->currentData(popUpCustomStringRole).isValid())
            return;
        storePopUpIntegerSelection(m_angleLayoutDots, QString::fromLatin1(PlaybackKeys::showMultiAngleDots));
        postWithoutObject(NotificationName::toggleAngleLayoutDots);
    });
    connect(m_drawingToolPosition, &QComboBox::activated, this, [this] {
        storePopUpIntegerSelection(m_drawingToolPosition, QString::fromLatin1(PlaybackKeys::Sub::drawingToolPosition));
    });
    connect(m_presentationMode, &QComboBox::activated, this, [this] {
        storePopUpIntegerSelection(
            m_presentationMode, QString::fromLatin1(PlaybackKeys::Sub::Presentation::subVideoPresentationDisplayMode));
    });

    // The entries carry a screen number in the combo box's default data role, not in
    // popUpCustomStringRole, so the choice is turned back into a screen here instead of going
    // through storePopUpSelection.
    connect(m_fullscreenScreen, &QComboBox::activated, this, [this] {
        Screens::setSelected(Screens::screenWithNumber(m_fullscreenScreen->currentData().toString()));
    });

    bindCheckBox(m_angleName, QString::fromLatin1(PlaybackKeys::showAngleNameOnVideo),
        [](bool) { postWithoutObject(NotificationName::toggleAngleNameOnVideo); });
    // Ticking the box ends at the early return; only clearing it reaches the alert.
    bindCheckBox(m_fieldOverlay, QString::fromLatin1(PlaybackKeys::enableDrawingToolFieldOverlay), [](bool on) {
        if (on)
            return;
        // It only informs: the overlay stays off.
        Functions::runModalAlert(localized("WARNING: Some drawing types will be disabled. Although disabling may "
                                           "increase performance, this feature should be enabled to use the full "
                                           "potential of the drawing tools!",
                                     "warning when disabling the draingtool overlay in preferences."),
            { localized("Ok", "default ok button") }, AlertStyle::critical);
    });
}

// Each fallback must equal the data of an entry added in viewDidLoad, as it is what gets selected
// when the preference has no value. For the dots the fallback 1 selects "Show all", not the first
// entry.
void PreferencesPlaybackViewController::showStoredValues()
{
    selectPopUpItem(m_emptyAngleVideoPopUp,
        Preferences::getString(
            QString::fromLatin1(PlaybackKeys::emptyAngleVideo), QStringLiteral("Display as black screen")));
    selectPopUpItem(m_subvideoOrderPopUp,
        Preferences::getString(QString::fromLatin1(PlaybackKeys::Sub::subVideoOrderPlay),
            QStringLiteral("Row position in timeline, highlight start time")));
    selectPopUpItem(m_angleLayoutDots, storedInteger(PlaybackKeys::showMultiAngleDots, 1));
    selectPopUpItem(m_drawingToolPosition, storedInteger(PlaybackKeys::Sub::drawingToolPosition, 0));
    selectPopUpItem(
        m_presentationMode, storedInteger(PlaybackKeys::Sub::Presentation::subVideoPresentationDisplayMode, 0));
    // The screens connected now; an empty number is the window's own screen.
    m_fullscreenScreen->clear();
    // This entry takes index 0, so the screen at position i of Screens::available() stands at
    // index i + 1.
    m_fullscreenScreen->addItem(localized("Screen of the window", "full screen choice in preferences"), QString());
    // A screen that has no number gets an empty string, the same data as the first entry.
    for (QScreen* screen : Screens::available())
        m_fullscreenScreen->addItem(screen->name(), Screens::screenNumber(screen).value_or(QString()));
    const QScreen* chosen = Screens::selected();
    // The second screen has position 1 and so index 2. A chosen screen that is not in the list
    // gives -1 + 1 = 0, which falls back to the window's own screen.
    m_fullscreenScreen->setCurrentIndex(chosen ? int(Screens::available().indexOf(chosen)) + 1 : 0);
}
