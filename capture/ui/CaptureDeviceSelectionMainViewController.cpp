/*
 * Builds the capture setup view and carries the user's choices into the current connection or the
 * current preset. The outline owns the notion of the current preset and is asked for it anew at
 * each use, while the connection shown is held weakly and locked before use. Handlers change the
 * model first and then store the preset. Showing a preset or a source goes the other way, setting
 * the controls from code without setting off those handlers. Sources are compared by uniqueID
 * throughout, because one source can be represented by several connection objects.
 */
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"

#include "capture/CameraConnection.h"
#include "capture/CameraEngine.h"
#include "capture/CapturePresetSources.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/CaptureDeviceSelectionNetworkView.h"
#include "capture/ui/CapturePresetSelectionView.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/EasterEgg.h"
#include "services/Functions.h"
#include "services/ui/PopUpSelection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A null entry matches nothing, so lists and m_missingInPreset can be tested without a check
// beforehand.
bool sameID(const std::shared_ptr<CameraConnection>& connection, const QString& uniqueID)
{
    return connection && connection->uniqueID == uniqueID;
}

// The item carrying `tag`, or else the one titled `title`.
void selectTagOrTitle(QComboBox* popUp, std::optional<int> tag, const QString& title)
{
    // An entry that is not found gives -1, which leaves the menu blank rather than showing an
    // earlier preset's choice.
    if (tag)
        popUp->setCurrentIndex(popUp->findData(*tag));
    else
        popUp->setCurrentIndex(popUp->findText(title));
}

// Counts the clicks of one click sequence: presses within the desktop's double-click interval of the one before,
// by the events' own time stamps.
class ClickCounter final : public QObject {
public:
    // The button is the parent and deletes the counter, so the creator need not keep a pointer to
    // it.
    ClickCounter(QPushButton* button, std::function<void(int)> clicked)
        : QObject(button)
        , m_clicked(std::move(clicked))
    {
        button->installEventFilter(this);
        // The filter sees the press before the button emits clicked on release, so m_count is
        // already up to date here. The callback runs for each click in a sequence, not once at its
        // end.
        QObject::connect(button, &QPushButton::clicked, this, [this] { m_clicked(m_count); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt reports the second press of a quick pair as a double-click event instead of a press,
        // so both types must be counted.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            const auto time = static_cast<QMouseEvent*>(event)->timestamp();
            const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
            // The times are unsigned, so the order is checked before subtracting. With an interval
            // of 400, presses at 1000, 1300 and 1600 count 1, 2, 3; one at 2100 comes 500 later
            // and starts again at 1.
            const bool sameSequence = m_lastPress && time >= *m_lastPress && time - *m_lastPress <= interval;
            m_count = sameSequence ? m_count + 1 : 1;
            m_lastPress = time;
        } else if (event->type() == QEvent::KeyPress) {
            // A click from the keyboard starts a sequence of its own.
            m_count = 1;
            m_lastPress.reset();
        }
        // The event is only observed; the button still has to handle it to emit clicked.
        return false;
    }

private:
    std::function<void(int)> m_clicked;
    std::optional<ulong> m_lastPress;
    // Starts at 1 so that a click without a preceding press or key event counts as a single one.
    int m_count = 1;
};

} // namespace

CaptureDeviceSelectionMainViewController::CaptureDeviceSelectionMainViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("CaptureDeviceSelectionMainViewController"));
    makeEngineDelegate();
    buildView();
}

// The controller may be the window itself or sit somewhere inside it. Callers must expect null,
// both for a null view and for a window without this controller.
CaptureDeviceSelectionMainViewController* CaptureDeviceSelectionMainViewController::of(const QWidget* view)
{
    if (!view)
        return nullptr;
    QWidget* window = view->window();
    if (auto* self = qobject_cast<CaptureDeviceSelectionMainViewController*>(window))
        return self;
    return window->findChild<CaptureDeviceSelectionMainViewController*>();
}

// Runs from the constructor and leaves the menus empty; fillMenus adds their entries later. The
// order of addWidget calls fixes the page numbers: in mainTabView the hint is 0, the source page 1
// and the preset page 2, and in connectionTypeTabView the hardware form is 0 and the network form
// 1. Code that switches pages by index relies on this.
void CaptureDeviceSelectionMainViewController::buildView()
{
    auto* layout = new QVBoxLayout(this);
    mainTabView = new QStackedWidget(this);
    mainTabView->setObjectName(QStringLiteral("mainTabView"));
    layout->addWidget(mainTabView);

    auto* nothing = new QLabel(localized("Choose a camera or a preset.", "Capture setup without a chosen source"));
    nothing->setAlignment(Qt::AlignCenter);
    mainTabView->addWidget(nothing);

    auto* sourcePage = new QWidget;
    auto* sourceLayout = new QVBoxLayout(sourcePage);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    connectionTypeTabView = new QStackedWidget(sourcePage);
    connectionTypeTabView->setObjectName(QStringLiteral("connectionTypeTabView"));
    hardwareView = new CaptureDeviceSelectionHardwareView(connectionTypeTabView);
    connectionTypeTabView->addWidget(hardwareView);
    networkView = new CaptureDeviceSelectionNetworkView(connectionTypeTabView);
    connectionTypeTabView->addWidget(networkView);
    connect(networkView->retry, &QPushButton::clicked, this, [this] { retryStream(); });
    sourceLayout->addWidget(connectionTypeTabView);
    buildAutoDiscoverView(sourcePage);
    outputView = new QWidget(sourcePage);
    sourceLayout->addWidget(outputView);
    sourceLayout->addStretch(1);
    auto* output = new QFormLayout(outputView);
    outputFormat = new QComboBox(outputView);
    outputFormat->setObjectName(QStringLiteral("outputFormat"));
    outputCodec = new QComboBox(outputView);
    outputCodec->setObjectName(QStringLiteral("outputCodec"));
    outputError = new QLabel(outputView);
    outputError->setObjectName(QStringLiteral("outputError"));
    outputError->setWordWrap(true);
    outputError->setStyleSheet(QStringLiteral("color: #e04040;"));
    outputError->hide();
    addToPreset = new QPushButton(localized("Add to preset", "Add the current camera to the preset"), outputView);
    addToPreset->setObjectName(QStringLiteral("addToPreset"));
    addToPreset->hide();
    output->addRow(localized("Output format:", "Capture setup label"), outputFormat);
    output->addRow(localized("Codec:", "Capture setup label"), outputCodec);
    output->addRow(outputError);
    output->addRow(addToPreset);
    mainTabView->addWidget(sourcePage);

    auto* presetPage = new QWidget;
    auto* presetForm = new QFormLayout(presetPage);
    presetName = new QLabel(presetPage);
    presetName->setObjectName(QStringLiteral("presetName"));
    presetView = new CapturePresetSelectionView(presetPage);
    startRemoteServer = new QCheckBox(localized("Start the remote server with the capture", "Capture preset option"));
    startRemoteServer->setObjectName(QStringLiteral("startRemoteServer"));
    remoteLiveOutput = new QComboBox(presetPage);
    remoteLiveOutput->setObjectName(QStringLiteral("remoteLiveOutput"));
    remoteLiveCodec = new QComboBox(presetPage);
    remoteLiveCodec->setObjectName(QStringLiteral("remoteLiveCodec"));
    startWebHook = new QCheckBox(localized("Start the web hooks with the capture", "Capture preset option"));
    startWebHook->setObjectName(QStringLiteral("startWebHook"));
    presetForm->addRow(presetName);
    presetForm->addRow(localized("Name:", "Capture setup label"), presetView);
    presetForm->addRow(startRemoteServer);
    presetForm->addRow(localized("Live output:", "Capture setup label"), remoteLiveOutput);
    presetForm->addRow(localized("Live codec:", "Capture setup label"), remoteLiveCodec);
    presetForm->addRow(startWebHook);
    mainTabView->addWidget(presetPage);

    previewCollectionView = new PreviewCollectionView(this);
    previewCollectionView->setObjectName(QStringLiteral("previewCollectionView"));
    layout->addWidget(previewCollectionView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    startCaptureButton = new QPushButton(localized("Start capture", "Capture setup button"), this);
    startCaptureButton->setObjectName(QStringLiteral("startCapture"));
    startCaptureButton->setDefault(true);
    buttons->addWidget(startCaptureButton);
    layout->addLayout(buttons);
    connect(startCaptureButton, &QPushButton::clicked, this, [this] { startCapture(); });

    // activated and clicked report user actions, whereas setting an index or a check mark from
    // code does not emit them. Showing a preset therefore does not write its own values back or
    // store it.
    connect(outputFormat, &QComboBox::activated, this, [this] { outputFormatChosen(); });
    connect(outputCodec, &QComboBox::activated, this, [this] { outputCodecChosen(); });
    connect(startRemoteServer, &QCheckBox::clicked, this, [this] { startRemoteServerChanged(); });
    connect(remoteLiveOutput, &QComboBox::activated, this, [this] { remoteLiveOutputChosen(); });
    connect(remoteLiveCodec, &QComboBox::activated, this, [this] { remoteLiveCodecChosen(); });
    connect(startWebHook, &QCheckBox::clicked, this, [this] { startWebHookChanged(); });
    // Takes the place of a plain clicked connection, because addToPresetClicked needs the position
    // of the click in its sequence.
    new ClickCounter(addToPreset, [this](int clicks) { addToPresetClicked(clicks); });
}

void CaptureDeviceSelectionMainViewController::viewDidLoad()
{
    fillMenus();
    previewCollectionView->setDelegate(this);
    // Lets eventFilter catch the delete keys while the preview collection has the focus.
    previewCollectionView->installEventFilter(this);
    previewCollectionView->reloadData();
}

// Clears each menu before filling it, so a repeated call adds no duplicates. Until it has run, a
// lookup by title or tag finds nothing.
void CaptureDeviceSelectionMainViewController::fillMenus()
{
    outputFormat->clear();
    remoteLiveOutput->clear();
    addPopUpItem(remoteLiveOutput, localized("Disabled", "No live video for the remote apps"), disabledTag);
    addPopUpItem(remoteLiveOutput, localized("Same as input", "Live video as recorded"), sameAsInputTag);
    for (const auto& format : OutputFormats::all()) {
        outputFormat->addItem(format->localizedName());
        // Ordinary formats share tag 0 and are told apart by their text. The two special tags must
        // therefore differ from 0 and from each other.
        addPopUpItem(remoteLiveOutput, format->localizedName(), 0);
    }
    outputCodec->clear();
    remoteLiveCodec->clear();
    addPopUpItem(remoteLiveCodec, localized("Same as input", "Live video as recorded"), sameAsInputTag);
    for (const auto& codec : OutputCodecs::all()) {
        outputCodec->addItem(codec->name);
        // Added without data, which reads as 0 when the choice is evaluated, so sameAsInputTag
        // must not be 0 here either.
        remoteLiveCodec->addItem(codec->name);
    }
}

void CaptureDeviceSelectionMainViewController::viewDidAppear()
{
    if (const auto preset = currentPreset())
        restorePresetOptions(*preset);
}

CaptureDeviceSelectionMenuViewController* CaptureDeviceSelectionMainViewController::menuViewController() const
{
    return CaptureDeviceSelectionMenuViewController::of(this);
}

// Null when there is no outline or when it has no preset chosen; callers have to allow for both.
std::shared_ptr<CapturePresetSources> CaptureDeviceSelectionMainViewController::currentPreset() const
{
    auto* menu = menuViewController();
    return menu ? menu->currentPreset : nullptr;
}

// Also false for a null preset, so a caller that needs a real, editable preset must test for null
// separately.
bool CaptureDeviceSelectionMainViewController::isDefault(const std::shared_ptr<CapturePresetSources>& preset) const
{
    return preset && preset->record.isDefault;
}

void CaptureDeviceSelectionMainViewController::savePresetConnections()
{
    if (const auto preset = currentPreset())
        preset->store();
}

void CaptureDeviceSelectionMainViewController::outputFormatChosen()
{
    const auto connection = currentConnection.lock();
    if (!connection || outputFormat->currentIndex() < 0)
        return;
    const QString title = outputFormat->currentText();
    const auto formats = OutputFormats::all();
    // Accepts the internal name as well as the localized one. A title that matches neither keeps
    // the format the connection already has.
    const auto found = std::find_if(formats.begin(), formats.end(),
        [&](const auto& format) { return format->name == title || format->localizedName() == title; });
    connection->setSelectedOutputFormat(found != formats.end() ? *found : connection->selectedOutputFormat());
    savePresetConnections();
}

void CaptureDeviceSelectionMainViewController::outputCodecChosen()
{
    const auto connection = currentConnection.lock();
    if (!connection || outputCodec->currentIndex() < 0)
        return;
    const auto codec = OutputCodecs::find(outputCodec->currentText());
    // An unknown codec name keeps the connection's present codec.
    connection->setSelectedOutputCodec(codec ? codec : connection->selectedOutputCodec());
    savePresetConnections();
}

void CaptureDeviceSelectionMainViewController::startRemoteServerChanged()
{
    const bool on = startRemoteServer->isChecked();
    if (const auto preset = currentPreset())
        preset->record.startRemoteServer = on;
    // The live output and codec can be edited only while the remote server option is on; their
    // stored values stay as they are.
    remoteLiveOutput->setEnabled(on);
    remoteLiveCodec->setEnabled(on);
    savePresetConnections();
}

void CaptureDeviceSelectionMainViewController::remoteLiveOutputChosen()
{
    const auto preset = currentPreset();
    if (!preset || remoteLiveOutput->currentIndex() < 0)
        return;
    // The special entries are stored as fixed words rather than as their localized titles, so
    // restorePresetOptions can recognise them whatever the language.
    const int tag = remoteLiveOutput->currentData().toInt();
    preset->record.remoteLiveOutput = tag == disabledTag ? QString::fromLatin1(CapturePresetSources::disabledOutput)
        : tag == sameAsInputTag                          ? QString::fromLatin1(CapturePresetSources::sameAsInput)
                                                         : remoteLiveOutput->currentText();
    savePresetConnections();
}

void CaptureDeviceSelectionMainViewController::remoteLiveCodecChosen()
{
    const auto preset = currentPreset();
    if (!preset || remoteLiveCodec->currentIndex() < 0)
        return;
    preset->record.remoteLiveCodec = remoteLiveCodec->currentData().toInt() == sameAsInputTag
        ? QString::fromLatin1(CapturePresetSources::sameAsInput)
        : remoteLiveCodec->currentText();
    savePresetConnections();
}

void CaptureDeviceSelectionMainViewController::startWebHookChanged()
{
    if (const auto preset = currentPreset())
        preset->record.startWebHook = startWebHook->isChecked();
    savePresetConnections();
}

// Sets the controls from the preset. setChecked does not emit clicked, so startRemoteServerChanged
// does not run and the two live menus must be enabled or disabled here. The fixed words are turned
// back into tags, and other values are looked up by title.
void CaptureDeviceSelectionMainViewController::restorePresetOptions(const CapturePresetSources& preset)
{
    startRemoteServer->setChecked(preset.record.startRemoteServer);
    remoteLiveOutput->setEnabled(preset.record.startRemoteServer);
    remoteLiveCodec->setEnabled(preset.record.startRemoteServer);
    const QString output = preset.remoteLiveOutput();
    const QString codec = preset.remoteLiveCodec();
    selectTagOrTitle(remoteLiveOutput,
        output == QLatin1String(CapturePresetSources::disabledOutput)    ? std::optional<int>(disabledTag)
            : output == QLatin1String(CapturePresetSources::sameAsInput) ? std::optional<int>(sameAsInputTag)
                                                                         : std::nullopt,
        output);
    selectTagOrTitle(remoteLiveCodec,
        codec == QLatin1String(CapturePresetSources::sameAsInput) ? std::optional<int>(sameAsInputTag) : std::nullopt,
        codec);
    startWebHook->setChecked(preset.record.startWebHook);
}

// May be called from another thread. Labels may be touched only on the main thread, so the work is
// passed there if needed. The text is captured by value, and the guarded pointer makes a late call
// do nothing if the controller has been destroyed meanwhile. Without a text the label is hidden.
void CaptureDeviceSelectionMainViewController::showOutputError(const std::optional<QString>& text)
{
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    const auto apply = [self, text] {
        if (!self)
            return;
        self->outputError->setText(text.value_or(QString()));
        self->outputError->setVisible(text.has_value());
    };
    if (isMainThread())
        apply();
    else
        runOnMain(apply);
}

void CaptureDeviceSelectionMainViewController::showPreset(const std::shared_ptr<CapturePresetSources>& preset)
{
    loadViewIfNeeded();
    stopAutoDiscover();
    presetView->clear();
    // The outside source belongs to the previous view of things. Its engine is stopped first,
    // while the pointer is still there.
    if (m_missingInPreset) {
        m_missingInPreset->stopCameraEngine();
        setPreviewConnectionMissingInPreset(nullptr);
    }
    // A null UUID is treated like no preset. Two calls in a row without a UUID therefore count as
    // the same preset, since two empty optionals compare equal.
    const std::optional<QUuid> uuid
        = preset && !preset->record.uuid.isNull() ? std::optional<QUuid>(preset->record.uuid) : std::nullopt;
    // Another preset keeps none of the previews shown.
    const bool samePreset = lastPreset == uuid;
    lastPreset = uuid;
    updatePreviews(samePreset);
    const bool defaultPreset = isDefault(preset);
    presetName->setText(
        preset && !defaultPreset ? preset->record.name : localized("No preset", "Capture setup without a preset"));
    presetView->name->setEnabled(!defaultPreset);
    presetView->name->setText(presetName->text());
    presetView->uuid = uuid;
    if (!preset)
        return;
    restorePresetOptions(*preset);
    // Attached after the fields are filled, and not at all without a preset.
    presetView->updateDelegate = preset;
}

// The button needs a preset other than the default one and a live connection; otherwise it is
// hidden. Its text depends on whether the preset holds a source with this uniqueID, so it must be
// refreshed after the source, the preset or its list changes.
void CaptureDeviceSelectionMainViewController::updateAddToPresetButton()
{
    const auto preset = currentPreset();
    const auto connection = currentConnection.lock();
    if (!preset || isDefault(preset) || !connection) {
        addToPreset->hide();
        return;
    }
    const bool held = std::any_of(preset->cameraConnections.begin(), preset->cameraConnections.end(),
        [&](const auto& other) { return sameID(other, connection->uniqueID); });
    addToPreset->setText(held ? localized("Remove from preset", "Remove the current camera from the preset")
                              : localized("Add to preset", "Add the current camera to the preset"));
    addToPreset->show();
}

// Toggles the shown source in the preset. In a triple click the first click toggles, the second
// does nothing and the third shows the message, so a double click does not add a source and take
// it straight out again.
void CaptureDeviceSelectionMainViewController::addToPresetClicked(int clickCount)
{
    if (clickCount == 2)
        return;
    if (clickCount >= 3) {
        Functions::showMessage(EasterEgg::randomInsanity(), AlertStyle::informational, window());
        return;
    }
    const auto preset = currentPreset();
    // A null preset passes this test and is caught by the check below.
    if (isDefault(preset))
        return;
    const auto connection = currentConnection.lock();
    if (preset && connection) {
        auto& sources = preset->cameraConnections;
        const QString uniqueID = connection->uniqueID;
        const bool held
            = std::any_of(sources.begin(), sources.end(), [&](const auto& other) { return sameID(other, uniqueID); });
        if (held) {
            // Its tile moves out of the preset and keeps running: the preset's own copy of the source runs the
            // preview when the preset was read from the store.
            const auto running = std::find_if(m_previewConnections.begin(), m_previewConnections.end(),
                [&](const auto& other) { return sameID(other, uniqueID) && other->cameraEngine(); });
            // The running copy is chosen only if the shown connection has no engine of its own;
            // otherwise the shown connection itself becomes the outside source.
            setPreviewConnectionMissingInPreset(
                running != m_previewConnections.end() && !connection->cameraEngine() ? *running : connection);
            // Drops all entries with this uniqueID, so a duplicate does not keep the source in the
            // preset.
            sources.erase(std::remove_if(sources.begin(), sources.end(),
                              [&](const auto& other) { return sameID(other, uniqueID); }),
                sources.end());
            savePresetConnections();
        } else {
            // Now a preset source, it leaves the group outside the preset rather than showing twice.
            if (sameID(m_missingInPreset, uniqueID))
                setPreviewConnectionMissingInPreset(nullptr);
            preset->addConnection(connection);
        }
        updatePreviews();
        if (auto* menu = menuViewController())
            menu->selectItem(uniqueID);
    }
    updateAddToPresetButton();
}

// Removes the source selected in the preview collection and returns whether it did, so the key
// handler knows if the key was used. The default preset is left alone, and a selection in another
// section, such as the source outside the preset, does not count.
bool CaptureDeviceSelectionMainViewController::removeSelectedSource()
{
    const auto preset = currentPreset();
    const auto selection = previewCollectionView->selection();
    if (!preset || isDefault(preset) || !selection || selection->section != presetSection
        || selection->item >= int(preset->cameraConnections.size()))
        return false;
    // A copy rather than a reference: the erase below may release the last owner of this
    // connection, and the ID is still needed during the erase and for the outline.
    const QString uniqueID = preset->cameraConnections[std::size_t(selection->item)]->uniqueID;
    auto& sources = preset->cameraConnections;
    sources.erase(
        std::remove_if(sources.begin(), sources.end(), [&](const auto& other) { return sameID(other, uniqueID); }),
        sources.end());
    savePresetConnections();
    updatePreviews();
    if (auto* menu = menuViewController())
        menu->selectItem(uniqueID);
    return true;
}

bool CaptureDeviceSelectionMainViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == previewCollectionView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only the keys that delete: arrows and Tab keep their meaning.
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && removeSelectedSource())
            return true;
    }
    return QorlViewController::eventFilter(watched, event);
}
