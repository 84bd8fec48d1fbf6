#pragma once

#include "app/ui/PreferencesPane.h"

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The export pane: the quality every export uses (an export format or "Custom") and, for "Custom", the writer's
// video codec, frame size, frame rate and data rate and its audio codec, sample rate and data rate. Every change is
// stored at once; the custom road of the exporter reads these settings.
class PreferencesExportViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesExportViewController(QWidget* parent = nullptr);

    QComboBox* videoExportQuality() const { return m_quality; }
    QComboBox* videoCodec() const { return m_videoCodec; }
    QComboBox* audioCodec() const { return m_audioCodec; }
    QComboBox* videoSizeButton() const { return m_sizeButton; }
    QSpinBox* videoSizeWidth() const { return m_width; }
    QSpinBox* videoSizeHeight() const { return m_height; }
    QComboBox* videoFrameRateButton() const { return m_frameRateButton; }
    QSpinBox* videoFrameRate() const { return m_frameRate; }
    QComboBox* videoDataRateButton() const { return m_dataRateButton; }
    QSpinBox* videoDataRate() const { return m_dataRate; }
    QComboBox* audioExportEnabled() const { return m_audioEnabled; }
    QComboBox* audioExportSampleRate() const { return m_sampleRate; }
    QComboBox* audioExportDataRate() const { return m_audioDataRate; }
    QWidget* customExportSettings() const { return m_custom; }
    QWidget* includeAudio() const { return m_includeAudio; }
    QLabel* warningComment() const { return m_warning; }
    QLabel* overlayComment() const { return m_overlayComment; }

    void showStoredValues() override;

protected:
    void viewDidLoad() override;

private:
    void qualityChanged();
    // Index 0 hides the fields and stores false, index 1 shows them and stores true.
    void twoStateChanged(QComboBox* popUp, std::initializer_list<QWidget*> fields, const char* name);
    void sizeModeChanged();
    void frameRateModeChanged();
    void dataRateModeChanged();
    void audioEnabledChanged();

    QComboBox* m_quality = nullptr;
    QLabel* m_overlayComment = nullptr;
    QLabel* m_warning = nullptr;
    QWidget* m_includeAudio = nullptr;
    QCheckBox* m_includeAudioBox = nullptr;
    QWidget* m_custom = nullptr;
    QComboBox* m_videoCodec = nullptr;
    QComboBox* m_sizeButton = nullptr;
    QSpinBox* m_width = nullptr;
    QLabel* m_sizeX = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_frameRateButton = nullptr;
    QSpinBox* m_frameRate = nullptr;
    QLabel* m_fps = nullptr;
    QComboBox* m_dataRateButton = nullptr;
    QSpinBox* m_dataRate = nullptr;
    QLabel* m_kbps = nullptr;
    QComboBox* m_audioEnabled = nullptr;
    QComboBox* m_audioCodec = nullptr;
    QComboBox* m_sampleRate = nullptr;
    QComboBox* m_audioDataRate = nullptr;
    bool m_showing = false;
};
