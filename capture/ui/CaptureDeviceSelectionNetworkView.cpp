/*
 * Shows a network camera's settings and sends them, all fields together, to the update delegate
 * whenever one is committed. The caller empties the form, fills it from a connection and sets the
 * delegate; without a delegate or an ID nothing is sent. The real address is kept beside the
 * masked one on screen, and the two are merged again when the values are read. The answer to an
 * update comes later, so it is checked against the camera that was shown when the update was sent.
 */
#include "capture/ui/CaptureDeviceSelectionNetworkView.h"

#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "media/NetworkStreamReader.h"
#include "platform/Localized.h"

#include <QComboBox>
#include <cmath>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString codecText(std::uint32_t codec)
{
    return NetworkStreamReader::codecName(codec).value_or(QStringLiteral("Unknown"));
}

} // namespace

CaptureDeviceSelectionNetworkView::CaptureDeviceSelectionNetworkView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("networkView"));
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    const auto field = [this](const char* objectName) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(objectName));
        edit->installEventFilter(this);
        // A line edit emits this signal for Return as well as for loss of focus. The focus check
        // lets through just the second, so one edit is not applied twice.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Return applies through the key filter; leaving the field applies here.
            if (!edit->hasFocus())
                applyChanges();
        });
        return edit;
    };
    const auto menu = [this](const char* objectName) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(objectName));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the menus does not send an update.
        connect(box, &QComboBox::activated, this, [this] { applyChanges(); });
        return box;
    };
    name = field("name");
    url = field("url");
    videoFormat = menu("videoFormat");
    fps = field("fps");
    fps->setPlaceholderText(localized("From the stream", "Network camera frame rate placeholder"));
    audioFormat = menu("audioFormat");
    retry = new QPushButton(localized("Retry", "Network camera retry button"), this);
    retry->setObjectName(QStringLiteral("retryStream"));
    form->addRow(localized("Name:", "Capture source form label"), name);
    form->addRow(localized("URL:", "Capture source form label"), url);
    form->addRow(localized("Video stream:", "Capture source form label"), videoFormat);
    form->addRow(localized("Frame rate:", "Capture source form label"), fps);
    audioLeftOut = new QLabel(localized("The stream has sound, which will not be recorded",
                                  "Network camera form: the stream has sound and No audio is chosen"),
        this);
    audioLeftOut->setObjectName(QStringLiteral("audioLeftOut"));
    audioLeftOut->hide();
    // This signal also fires for changes made by code. fill and clear block it and set the label
    // themselves.
    connect(audioFormat, &QComboBox::currentIndexChanged, this, [this] { updateAudioLeftOut(); });
    auto* audioRow = new QHBoxLayout;
    audioRow->addWidget(audioFormat);
    audioRow->addWidget(audioLeftOut, 1);
    form->addRow(localized("Audio stream:", "Capture source form label"), audioRow);
    form->addRow(retry);
}

// Return and Enter apply the form while the field keeps its focus. Returning true ends the key
// press here, so neither the line edit nor a parent widget acts on it too.
bool CaptureDeviceSelectionNetworkView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == name || watched == url || watched == fps) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            applyChanges();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureDeviceSelectionNetworkView::clear()
{
    for (QLineEdit* edit : { name, url, fps }) {
        const QSignalBlocker blocker(edit);
        edit->clear();
    }
    for (QComboBox* box : { videoFormat, audioFormat }) {
        const QSignalBlocker blocker(box);
        box->clear();
    }
    // From here until the next fill, a mask in the address field has no stored password to stand
    // for.
    m_storedAddress.clear();
    audioLeftOut->hide();
}

// Call clear first: the menus are appended to, so a second fill alone would list each stream twice
// and add a second "No audio".
void CaptureDeviceSelectionNetworkView::fill(const std::shared_ptr<NetworkCameraConnection>& connection)
{
    uniqueID = connection ? connection->uniqueID : QString();
    name->setText(connection ? connection->name : QString());
    // The field gets just the masked text, so this copy is the form's one source for the password
    // when the address is read back.
    m_storedAddress = connection ? connection->url : QString();
    if (m_storedAddress.isEmpty()) {
        url->setText(QStringLiteral("rtsp://"));
        if (connection)
            url->setFocus();
    } else {
        url->setText(maskedAddress(m_storedAddress));
    }
    // Adding the first entry to an empty combo box makes it current and would signal a change.
    // Both menus stay silent until the end of the function, which is why the audio label is
    // updated by hand there.
    const QSignalBlocker videoBlocker(videoFormat);
    const QSignalBlocker audioBlocker(audioFormat);
    if (connection) {
        for (const auto& stream : connection->videoStreams)
            videoFormat->addItem(videoTitle(stream));
        // A selection beyond the list leaves the menu without a current entry. With two streams, 1
        // picks the second and 2 gives -1.
        videoFormat->setCurrentIndex(int(connection->selectedVideo) < videoFormat->count() ? int(connection->selectedVideo) : -1);
    }
    fps->setText(connection && connection->fps ? QString::number(*connection->fps) : QString());
    audioFormat->addItem(localized("No audio", "use no audio for capture with IP"));
    if (connection) {
        for (const auto& stream : connection->audioStreams)
            audioFormat->addItem(audioTitle(stream));
    }
    // Entry 0 is "No audio", so the first stream is entry 1 and selectedAudio counts the same way.
    // With two streams the menu has three entries: 2 picks the second stream, 3 leaves nothing
    // selected.
    const qint64 audio = connection ? connection->selectedAudio : 0;
    audioFormat->setCurrentIndex(audio >= 0 && audio < audioFormat->count() ? int(audio) : -1);
    updateAudioLeftOut();
}

void CaptureDeviceSelectionNetworkView::updateAudioLeftOut()
{
    // More than one entry means that the stream has sound, since "No audio" alone makes a count of
    // 1.
    audioLeftOut->setVisible(audioFormat->count() > 1 && audioFormat->currentIndex() == 0);
}

void CaptureDeviceSelectionNetworkView::applyChanges()
{
    if (uniqueID.isEmpty() || !updateDelegate)
        return;
    const std::optional<double> rate = manualFrameRate(fps->text());
    const int video = videoFormat->currentIndex();
    const int audio = audioFormat->currentIndex();
    const QPointer<CaptureDeviceSelectionNetworkView> self(this);
    // The form may show another camera by the time the answer arrives, so the callback compares
    // against this copy and not the member.
    const QString shown = uniqueID;
    // A menu without a selection reads -1. For audio that is passed on as no value, which keeps it
    // apart from 0, the choice of "No audio"; for video the -1 goes through as it is.
    updateDelegate->updateConnection(uniqueID, name->text(), typedAddress(url->text(), m_storedAddress), video, rate,
        audio < 0 ? std::nullopt : std::optional<qint64>(audio), [self, shown](bool probed) {
            if (!self)
                return;
            auto* outline = CaptureDeviceSelectionMenuViewController::of(self);
            if (outline)
                outline->saveCurrentAndDefaultPreset();
            auto* setup = CaptureDeviceSelectionMainViewController::of(self);
            const auto current = setup ? setup->currentConnection.lock() : nullptr;
            // The warning line belongs to the current connection, so an answer for a camera that
            // is no longer current leaves it alone. The presets are saved in either case.
            if (setup && current && current->uniqueID == shown)
                setup->showOutputError(current->connectionWarning());
            // New streams: showing the row again fills the menus with them.
            if (probed && outline)
                outline->selectItem(shown);
        });
}

QString CaptureDeviceSelectionNetworkView::videoTitle(const IPCaptureVideoCodec& stream)
{
    return QStringLiteral("%1x%2 %3").arg(stream.width).arg(stream.height).arg(codecText(stream.codec).toUpper());
}

QString CaptureDeviceSelectionNetworkView::audioTitle(const IPCaptureAudioCodec& stream)
{
    // One channel in the singular, as the capture-device formats name it.
    if (stream.channels == 1)
        return localized("1 channel %@", "audio stream selector with 1 channel, mono, params = codec name",
            codecText(stream.codec));
    return localized("%@ channels %@", "audio stream selector, params = channel count, codec name",
        QString::number(stream.channels), codecText(stream.codec));
}

std::optional<double> CaptureDeviceSelectionNetworkView::manualFrameRate(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Qt also parses "nan" and "inf". The negated comparison turns away a NaN, for which value <=
    // 0 would be false, and isfinite turns away infinity.
    if (text.isEmpty() || !ok || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CaptureDeviceSelectionNetworkView::maskedAddress(const QString& address)
{
    std::optional<QString> password;
    const QString bare = NetworkCameraConnection::addressWithoutPassword(address, &password);
    // The mask has the same length for any password. An address without a password is returned
    // unchanged, so no mask appears where there is nothing to hide.
    return password ? NetworkCameraConnection::addressWithPassword(bare, QString::fromUtf8(passwordMask)) : address;
}

// Reverses maskedAddress after editing. If "abc" is stored and the user changes the host but
// leaves the mask, the result is the new host with "abc". If the mask is replaced by "xyz", or the
// password is removed, the text counts as typed.
QString CaptureDeviceSelectionNetworkView::typedAddress(const QString& text, const QString& stored)
{
    std::optional<QString> typed;
    const QString bare = NetworkCameraConnection::addressWithoutPassword(text, &typed);
    if (!typed || *typed != QString::fromUtf8(passwordMask))
        return text;
    std::optional<QString> password;
    // Called for the password alone; the stripped address it returns is not needed, because the
    // typed one replaces it.
    NetworkCameraConnection::addressWithoutPassword(stored, &password);
    // Without a stored password the mask stands for nothing and is dropped, so the bullets never
    // become part of the address.
    return password ? NetworkCameraConnection::addressWithPassword(bare, *password) : bare;
}
