#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CaptureDeviceSelectionMenuViewController;
class IPCaptureAudioCodec;
class IPCaptureVideoCodec;
class NetworkCameraConnection;
class NetworkCameraConnectionUpdateDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The form of one network camera: name, address, video stream, manual frame rate and audio stream ("No audio"
// first), and a retry button for a stream that failed. Every edit goes at once to the connection shown, which
// reads a changed address before it restarts its preview; the outline then stores the presets, and selects the
// row again when the address brought new streams. A password in the address is masked in the field: leaving the
// mask as it is keeps the stored password. Main thread only.
class CaptureDeviceSelectionNetworkView : public QWidget {
    Q_OBJECT
public:
    // Shown in place of a stored password.
    static constexpr const char* passwordMask = "\u2022\u2022\u2022\u2022\u2022\u2022";

    explicit CaptureDeviceSelectionNetworkView(QWidget* parent = nullptr);

    std::shared_ptr<NetworkCameraConnectionUpdateDelegate> updateDelegate;
    QString uniqueID;
    QLineEdit* name = nullptr;
    QLineEdit* url = nullptr;
    QComboBox* videoFormat = nullptr;
    QLineEdit* fps = nullptr;
    QComboBox* audioFormat = nullptr;
    // Beside the sound pop-up while "No audio" leaves out the sound the stream has.
    QLabel* audioLeftOut = nullptr;
    QPushButton* retry = nullptr;

    // Empties the fields and menus; the connection shown stays.
    void clear();
    // Fills the form from `connection` (none: a form for a new camera, its address "rtsp://"). The update
    // delegate is set by the caller.
    void fill(const std::shared_ptr<NetworkCameraConnection>& connection);
    // Hands the shown values to the connection; nothing when no connection is shown.
    void applyChanges();

    // "1920x1080 H264"; "Unknown" (upper case too) for a codec FFmpeg does not name.
    static QString videoTitle(const IPCaptureVideoCodec& stream);
    // "6 channels aac".
    static QString audioTitle(const IPCaptureAudioCodec& stream);
    // The field's manual rate: none unless it reads as a number above 0.
    static std::optional<double> manualFrameRate(const QString& text);
    // The address as the field shows it, its password masked.
    static QString maskedAddress(const QString& address);
    // The address the field means: a mask left in place stands for the password of `stored`.
    static QString typedAddress(const QString& text, const QString& stored);

protected:
    void updateAudioLeftOut();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The address of the connection shown when it was filled, password included.
    QString m_storedAddress;
};
