/*
 * Shows one source's name, serial number and menus, and turns the user's edits into a single
 * applyFormat call. A menu fill takes the wanted value, or else the current choice, before
 * emptying the menu, then falls back on its own rule if that entry is gone. The menus form two
 * chains: video format fills the frame rates, and sound device fills the sound formats, which fill
 * the channel counts. Selections made by code block signals and the menus listen to activated, so
 * filling the form saves nothing; whoever fills it calls save() afterwards.
 */
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"

#include "capture/Fps.h"
#include "capture/HardwareCameraConnectionUpdateDelegate.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "platform/Localized.h"
#include "services/StringExtensions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Refills a menu; nothing is chosen until the form chooses.
void refill(QComboBox* menu, const QStringList& titles, const std::vector<int>& tags = {})
{
    // Keeps listeners from seeing the passing states while the menu is emptied and rebuilt.
    const QSignalBlocker blocker(menu);
    menu->clear();
    // An entry beyond the end of tags gets no data, which selectedTag reads as 0.
    for (qsizetype index = 0; index < titles.size(); ++index)
        menu->addItem(titles[index], std::size_t(index) < tags.size() ? QVariant(tags[std::size_t(index)]) : QVariant());
    // Qt selects the first item added to an empty menu by itself, so that choice is taken back
    // here.
    menu->setCurrentIndex(-1);
}

// An index of -1 clears the choice, so a failed findText or findData can be passed straight in and
// tested afterwards with hasSelection.
void selectIndex(QComboBox* menu, int index)
{
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(index);
}

std::optional<QString> selectedTitle(const QComboBox* menu)
{
    if (menu->currentIndex() < 0)
        return std::nullopt;
    return menu->currentText();
}

// -1 means nothing is chosen, while a chosen entry without a tag gives 0, so callers can tell the
// two apart.
int selectedTag(const QComboBox* menu)
{
    return menu->currentIndex() < 0 ? -1 : menu->currentData().toInt();
}

bool hasSelection(const QComboBox* menu)
{
    return menu->currentIndex() >= 0;
}

QStringList sortedPlain(QStringList titles)
{
    std::sort(titles.begin(), titles.end());
    return titles;
}

} // namespace

CaptureDeviceSelectionHardwareView::CaptureDeviceSelectionHardwareView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hardwareView"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto menu = [this](const char* objectName) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(objectName));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("name"));
    serialNumber = new QLineEdit(this);
    serialNumber->setObjectName(QStringLiteral("serialNumber"));
    serialNumber->setReadOnly(true);
    videoFormat = menu("videoFormat");
    videoFramerate = menu("videoFramerate");
    audioDevice = menu("audioDevice");
    audioFormat = menu("audioFormat");
    audioChannels = menu("audioChannels");
    form->addRow(localized("Name:", "Capture source form label"), name);
    form->addRow(localized("Serial number:", "Capture source form label"), serialNumber);
    form->addRow(localized("Video format:", "Capture source form label"), videoFormat);
    form->addRow(localized("Frame rate:", "Capture source form label"), videoFramerate);
    form->addRow(localized("Audio device:", "Capture source form label"), audioDevice);
    form->addRow(localized("Audio format:", "Capture source form label"), audioFormat);
    form->addRow(localized("Audio channels:", "Capture source form label"), audioChannels);

    name->installEventFilter(this);
    connect(name, &QLineEdit::editingFinished, this, [this] {
        // Return saves through the key filter; leaving the field saves here.
        if (!name->hasFocus())
            save();
    });
    // The rates are refilled before the save, which would otherwise send a rate belonging to the
    // previous format.
    connect(videoFormat, &QComboBox::activated, this, [this] {
        videoFormatChanged();
        save();
    });
    connect(videoFramerate, &QComboBox::activated, this, [this] { save(); });
    // The change runs on through formats to channels before save() reads the three sound menus.
    connect(audioDevice, &QComboBox::activated, this, [this] {
        audioDeviceChanged();
        save();
    });
    connect(audioFormat, &QComboBox::activated, this, [this] {
        audioFormatChanged();
        save();
    });
    connect(audioChannels, &QComboBox::activated, this, [this] { save(); });
}

// Return and Enter are swallowed after saving, so the field does not see them and does not emit
// editingFinished for them. Other keys go on to the field.
bool CaptureDeviceSelectionHardwareView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            save();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureDeviceSelectionHardwareView::clear()
{
    serialNumber->clear();
    // Dropped before save(), so the half-emptied form is not applied to the previous connection.
    // The outline still stores its presets if a source was shown. uniqueID and the two tables are
    // left for the caller to replace.
    updateDelegate = nullptr;
    save();
    originalName.clear();
    name->clear();
    for (QComboBox* menu : { videoFormat, videoFramerate, audioDevice, audioFormat, audioChannels })
        refill(menu, {});
    preferedVideoFormat.reset();
    preferedVideoFrameRate.reset();
    preferedAudioDevice.reset();
    preferedAudioFormat.reset();
    preferedAudioChannels.reset();
}

void CaptureDeviceSelectionHardwareView::save()
{
    if (uniqueID.isEmpty())
        return;
    // "No audio" is sent as an empty device name, the same as when no device is chosen.
    const QString device = selectedTag(audioDevice) == noAudioTag ? QString() : selectedTitle(audioDevice).value_or(QString());
    if (updateDelegate) {
        // A menu without a choice is sent as an empty title or as tag -1.
        updateDelegate->applyFormat(uniqueID, name->text(), selectedTitle(videoFormat).value_or(QString()),
            selectedTag(videoFramerate), device, selectedTitle(audioFormat).value_or(QString()),
            selectedTag(audioChannels));
    }
    if (auto* outline = CaptureDeviceSelectionMenuViewController::of(this))
        outline->saveCurrentAndDefaultPreset();
}

QStringList CaptureDeviceSelectionHardwareView::outputSizeKeys()
{
    QStringList keys;
    for (const auto& format : OutputFormats::all())
        keys.append(QStringLiteral("%1x%2").arg(format->width).arg(format->height));
    return keys;
}

void CaptureDeviceSelectionHardwareView::setVideoFormats(const QStringList& titles)
{
    // Read before the refill, which clears the current choice. The stored wish outranks what the
    // menu shows.
    const std::optional<QString> wanted = preferedVideoFormat ? preferedVideoFormat : selectedTitle(videoFormat);
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
    refill(videoFormat, sorted);
    if (wanted) {
        // An empty wish matches nothing and goes on to the size rule below.
        if (!wanted->isEmpty())
            selectIndex(videoFormat, videoFormat->findText(*wanted));
        if (hasSelection(videoFormat)) {
            videoFormatChanged();
            return;
        }
    }
    const QStringList keys = outputSizeKeys();
    // Sizes are tried from the last to the first. If the list ends with 1280x720 and 1920x1080, a
    // title containing 1920x1080 beats one containing 1280x720. Among titles of the same size the
    // first in the caller's order wins, not the first in the sorted menu.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        for (const QString& title : titles) {
            if (title.contains(*key)) {
                selectIndex(videoFormat, videoFormat->findText(title));
                videoFormatChanged();
                return;
            }
        }
    }
    // No size matched, so the last sorted entry is taken. On an empty menu this is -1, which
    // leaves nothing chosen, and the call below then empties the rates.
    selectIndex(videoFormat, videoFormat->count() - 1);
    videoFormatChanged();
}

// A missing or unknown title gives an empty list, so no rates of the previous format stay in the
// menu.
void CaptureDeviceSelectionHardwareView::videoFormatChanged()
{
    const auto title = selectedTitle(videoFormat);
    const auto found = title ? videoInfo.find(*title) : videoInfo.end();
    setFrameRates(found != videoInfo.end() ? found->second : std::vector<int> {});
}

// Rates are in hundredths: 2997 is shown as 29.97. With 6000, 2500 and 3000 the menu is sorted to
// 2500, 3000, 6000; a wish for 3000 picks the middle entry, and a wish for 5000 finds nothing and
// takes the last, which is the highest rate. No wish, -1, takes the highest too.
void CaptureDeviceSelectionHardwareView::setFrameRates(std::vector<int> rates)
{
    const int wanted = preferedVideoFrameRate.value_or(selectedTag(videoFramerate));
    std::sort(rates.begin(), rates.end());
    QStringList titles;
    for (int rate : rates)
        titles.append(Fps { float(rate) / 100.0f, float(rate) / 100.0f }.text());
    refill(videoFramerate, titles, rates);
    if (wanted >= 1)
        selectIndex(videoFramerate, videoFramerate->findData(wanted));
    if (wanted == -1 || !hasSelection(videoFramerate))
        selectIndex(videoFramerate, videoFramerate->count() - 1);
}

void CaptureDeviceSelectionHardwareView::setAudioDevices(const QStringList& titles)
{
    const std::optional<QString> wanted = preferedAudioDevice ? preferedAudioDevice : selectedTitle(audioDevice);
    QStringList all { localized("No audio", "No audio capture option") };
    all.append(sortedPlain(titles));
    // Real devices are tagged 0; the first entry alone gets the tag that save() recognises as no
    // sound.
    std::vector<int> tags(std::size_t(all.size()), 0);
    tags.front() = noAudioTag;
    refill(audioDevice, all, tags);
    if (wanted) {
        int index = audioDevice->findText(*wanted);
        // Without an exact match, the first entry whose title is part of the wish is taken. A
        // stored "USB Mic : A1" thus still finds "USB Mic" once its namesake is unplugged and the
        // serial number is no longer added.
        for (int candidate = 0; index < 0 && candidate < audioDevice->count(); ++candidate) {
            if (wanted->contains(audioDevice->itemText(candidate)))
                index = candidate;
        }
        selectIndex(audioDevice, index);
        if (hasSelection(audioDevice)) {
            audioDeviceChanged();
            return;
        }
    }
    // With no usable wish, a sound device whose title contains the camera's own name is preferred,
    // as it probably belongs to the same hardware.
    if (!originalName.isEmpty()) {
        for (const QString& title : titles) {
            if (title.contains(originalName)) {
                selectIndex(audioDevice, audioDevice->findText(title));
                break;
            }
        }
    }
    // Here the video and sound halves differ in name: for "UT-VID 01" the exact title "UT-AUD 01"
    // is looked up.
    if (!hasSelection(audioDevice) && originalName.startsWith(QLatin1String("UT-VID "))) {
        QString partner = originalName;
        partner.replace(QLatin1String("UT-VID"), QLatin1String("UT-AUD"));
        selectIndex(audioDevice, audioDevice->findText(partner));
    }
    if (!hasSelection(audioDevice) && originalName == QLatin1String("Blackmagic"))
        selectIndex(audioDevice, audioDevice->findText(QStringLiteral("Blackmagic Audio")));
    // Entry 0 is "No audio". It has no entry in audioInfo, so the format and channel menus end up
    // empty.
    if (!hasSelection(audioDevice))
        selectIndex(audioDevice, 0);
    audioDeviceChanged();
}

void CaptureDeviceSelectionHardwareView::audioDeviceChanged()
{
    const auto title = selectedTitle(audioDevice);
    const auto found = title ? audioInfo.find(*title) : audioInfo.end();
    QStringList formats;
    if (found != audioInfo.end()) {
        for (const auto& entry : found->second)
            formats.append(entry.first);
    }
    setAudioFormats(formats);
}

// Falls back on the last title in plain string order. It passes on to the channels even when the
// list is empty, so that menu is emptied as well.
void CaptureDeviceSelectionHardwareView::setAudioFormats(const QStringList& titles)
{
    const std::optional<QString> wanted = preferedAudioFormat ? preferedAudioFormat : selectedTitle(audioFormat);
    refill(audioFormat, sortedPlain(titles));
    if (wanted) {
        selectIndex(audioFormat, audioFormat->findText(*wanted));
        if (hasSelection(audioFormat)) {
            audioFormatChanged();
            return;
        }
    }
    selectIndex(audioFormat, audioFormat->count() - 1);
    audioFormatChanged();
}

void CaptureDeviceSelectionHardwareView::audioFormatChanged()
{
    std::vector<int> counts;
    const auto device = selectedTitle(audioDevice);
    const auto format = selectedTitle(audioFormat);
    // Both lookups use find, so an unknown device or format adds no entry to the table and simply
    // yields no counts.
    if (const auto found = device ? audioInfo.find(*device) : audioInfo.end(); found != audioInfo.end() && format) {
        if (const auto inner = found->second.find(*format); inner != found->second.end())
            counts = inner->second;
    }
    setAudioChannels(counts);
}

QString CaptureDeviceSelectionHardwareView::channelsTitle(int count)
{
    if (count == 1)
        return localized("1 channel", "audio stream with 1 channel, mono");
    return localized("%@ channels", "audio stream with x channels, args = channel count", QString::number(count));
}

// The order is the wish, then two channels, then the largest count. With 8 and 2 available, a wish
// for 8 is met, while a wish for 6 finds nothing and gives 2.
void CaptureDeviceSelectionHardwareView::setAudioChannels(std::vector<int> counts)
{
    const int wanted = preferedAudioChannels.value_or(selectedTag(audioChannels));
    std::sort(counts.begin(), counts.end());
    QStringList titles;
    for (int count : counts)
        titles.append(channelsTitle(count));
    refill(audioChannels, titles, counts);
    if (wanted > 0)
        selectIndex(audioChannels, audioChannels->findData(wanted));
    if (wanted == -1 || !hasSelection(audioChannels))
        selectIndex(audioChannels, audioChannels->findData(preferredChannels));
    // A format without two channels (a mono microphone) takes its largest count rather than none.
    if (!hasSelection(audioChannels))
        selectIndex(audioChannels, audioChannels->count() - 1);
}
