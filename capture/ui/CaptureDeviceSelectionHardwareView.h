#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class HardwareCameraConnectionUpdateDelegate;
class QComboBox;
class QLineEdit;

// The form of one attached source: its serial number, its name, and five menus (video format, frame rate tagged
// rate × 100, sound device with "No audio" tagged 999, sound format, channels tagged by count). The setup view
// fills the tables and wanted values from the connection and asks the form to fill its menus; the form chooses
// entries by fixed rules and hands every change at once to its delegate, the connection, then has the outline
// store the current and default presets. Main thread only.
class CaptureDeviceSelectionHardwareView : public QWidget {
    Q_OBJECT
public:
    static constexpr int noAudioTag = 999;
    static constexpr int preferredChannels = 2;

    explicit CaptureDeviceSelectionHardwareView(QWidget* parent = nullptr);

    HardwareCameraConnectionUpdateDelegate* updateDelegate = nullptr;
    QString uniqueID;
    QString originalName;
    QLineEdit* serialNumber = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* videoFormat = nullptr;
    QComboBox* videoFramerate = nullptr;
    QComboBox* audioDevice = nullptr;
    QComboBox* audioFormat = nullptr;
    QComboBox* audioChannels = nullptr;

    std::optional<QString> preferedVideoFormat;
    std::optional<int> preferedVideoFrameRate;
    std::optional<QString> preferedAudioDevice;
    std::optional<QString> preferedAudioFormat;
    std::optional<int> preferedAudioChannels;

    std::map<QString, std::vector<int>> videoInfo;
    std::map<QString, std::map<QString, std::vector<int>>> audioInfo;

    // Empties the form without sending anything to the connection shown before.
    void clear();
    // Hands the shown values to the delegate and has the outline store its presets; nothing without a source.
    void save();

    void setVideoFormats(const QStringList& titles);
    void setFrameRates(std::vector<int> rates);
    void setAudioDevices(const QStringList& titles);
    void setAudioFormats(const QStringList& titles);
    void setAudioChannels(std::vector<int> counts);

    void videoFormatChanged();
    void audioDeviceChanged();
    void audioFormatChanged();

    // The output presets' sizes ("1280x720") that the format choice falls back on, last tried first.
    static QStringList outputSizeKeys();
    // "1 channel", "2 channels".
    static QString channelsTitle(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
