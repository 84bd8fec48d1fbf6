#pragma once

#include "widgets/PreferencesPane.h"

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The export pane: the quality every export uses (an export format or "Custom") and, for "Custom", the writer's
// video codec, frame size, frame rate and data rate and its audio codec, sample rate and data rate. Every change is
// stored at once; the custom road of the exporter reads these settings. It shows what an export would use: a stored
// title that names nothing shows the entry the export takes in its place, and only the user's choices are stored.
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
    // Notes on what the export writes in place of what is shown: even sides, AAC-LC, the bit rate allowed.
    QLabel* sizeNote() const { return m_sizeNote; }
    QLabel* audioCodecNote() const { return m_audioCodecNote; }
    QLabel* audioDataRateNote() const { return m_audioDataRateNote; }

    void showStoredValues() override;

protected:
    void viewDidLoad() override;

private:
    // The user's choices: each stores its setting and shows what follows from it.
    void qualityChanged();
    void twoStateChanged(QComboBox* popUp, const char* name);
    void audioEnabledChanged();

    // What a choice shows and hides; nothing is stored.
    void showQuality();
    void showTwoState(QComboBox* popUp, std::initializer_list<QWidget*> fields);
    void showSizeMode();
    void showFrameRateMode();
    void showDataRateMode();
    void showAudio();
    void showSizeNote();
    void showAudioNotes();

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
    QLabel* m_sizeNote = nullptr;
    QLabel* m_audioCodecNote = nullptr;
    QLabel* m_audioDataRateNote = nullptr;
    // The sides wanted (stored or entered) before they were kept even.
    int m_wantedWidth = 0;
    int m_wantedHeight = 0;
};
