#include "app/ui/PreferencesExportViewController.h"

#include "app/ui/PreferenceBinding.h"
#include "app/ui/PreferencesPaneLayout.h"
#include "export/AudioDataRate.h"
#include "export/AudioExportCodec.h"
#include "export/AudioSampleRate.h"
#include "export/VideoExportCodec.h"
#include "export/VideoExportFormat.h"
#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

using ExportKeys = PreferenceIdentifier::Export;

QString exportPaneText(const char* text)
{
    return localized(text, "preferences export");
}

QString customQualityTitle()
{
    return localized("Custom", "name for a custom export preset");
}

QString exportKey(const char* name)
{
    return QString::fromLatin1(name);
}

QSpinBox* integerField(QWidget* parent, const char* name, int maximum)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(1, maximum);
    field->setKeyboardTracking(false);
    return field;
}

// Index 0 of a two-state pop-up keeps the source's value, index 1 uses the field beside it.
QComboBox* twoStatePopUp(QWidget* pane, const char* name, const char* keep, const char* own)
{
    QComboBox* popUp = makePanePopUp(pane, name);
    popUp->addItem(exportPaneText(keep));
    popUp->addItem(exportPaneText(own));
    return popUp;
}

// "From source", a separator, then the titles.
void fillFromSource(QComboBox* popUp, const QStringList& titles)
{
    popUp->clear();
    popUp->addItem(localized("From source", "use audio from source"));
    popUp->insertSeparator(1);
    popUp->addItems(titles);
}

void selectTitle(QComboBox* popUp, const QString& title)
{
    // The separator's title is empty too: an empty title means the first item.
    const int found = title.isEmpty() ? -1 : popUp->findText(title);
    popUp->setCurrentIndex(found < 0 ? 0 : found);
}

} // namespace

PreferencesExportViewController::PreferencesExportViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesExportViewController", localized("Export", "preferences pane title"));
    m_quality = makePanePopUp(this, "videoExportQuality");
    form->addRow(exportPaneText("Export quality:"), m_quality);
    m_overlayComment = new QLabel(
        exportPaneText("Without compression the samples are copied as they are: no overlays or drawings."), this);
    m_overlayComment->setObjectName(QStringLiteral("overlayComment"));
    form->addRow(QString(), m_overlayComment);
    m_warning = new QLabel(exportPaneText("Custom settings are encoded frame by frame and take longer to export."),
        this);
    m_warning->setObjectName(QStringLiteral("warningComment"));
    form->addRow(QString(), m_warning);

    m_includeAudio = new QWidget(this);
    m_includeAudio->setObjectName(QStringLiteral("includeAudioStackView"));
    auto* includeRow = new QHBoxLayout(m_includeAudio);
    includeRow->setContentsMargins(0, 0, 0, 0);
    m_includeAudioBox = new QCheckBox(exportPaneText("Include audio"), m_includeAudio);
    m_includeAudioBox->setObjectName(QStringLiteral("exportWithAudio"));
    includeRow->addWidget(m_includeAudioBox);
    bindCheckBox(m_includeAudioBox, exportKey(ExportKeys::exportWithAudio));
    form->addRow(QString(), m_includeAudio);

    m_custom = new QWidget(this);
    m_custom->setObjectName(QStringLiteral("customExportSettingsStackView"));
    auto* custom = new QFormLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_videoCodec = makePanePopUp(m_custom, "videoCodec");
    custom->addRow(exportPaneText("Video codec:"), m_videoCodec);

    const auto valueRow = [&](QComboBox* popUp, std::initializer_list<QWidget*> widgets) {
        auto* row = new QWidget(m_custom);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(popUp);
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        line->addStretch();
        return row;
    };
    m_sizeButton = twoStatePopUp(m_custom, "videoSizeButton", "Source size", "Own size");
    m_width = integerField(m_custom, "videoSizeWidth", 7680);
    m_sizeX = new QLabel(QStringLiteral("x"), m_custom);
    m_height = integerField(m_custom, "videoSizeHeight", 4320);
    custom->addRow(exportPaneText("Frame size:"), valueRow(m_sizeButton, { m_width, m_sizeX, m_height }));
    m_frameRateButton = twoStatePopUp(m_custom, "videoFrameRateButton", "Source frame rate", "Own frame rate");
    m_frameRate = integerField(m_custom, "videoFrameRate", 240);
    m_fps = new QLabel(exportPaneText("fps"), m_custom);
    custom->addRow(exportPaneText("Frame rate:"), valueRow(m_frameRateButton, { m_frameRate, m_fps }));
    m_dataRateButton = twoStatePopUp(m_custom, "videoDataRateButton", "Automatic data rate", "Own data rate");
    m_dataRate = integerField(m_custom, "videoDataRate", 1000000);
    m_kbps = new QLabel(exportPaneText("kbit/s"), m_custom);
    custom->addRow(exportPaneText("Data rate:"), valueRow(m_dataRateButton, { m_dataRate, m_kbps }));
    m_audioEnabled = twoStatePopUp(m_custom, "audioExportEnabled", "With audio", "Without audio");
    custom->addRow(exportPaneText("Audio:"), m_audioEnabled);
    m_audioCodec = makePanePopUp(m_custom, "audioCodec");
    custom->addRow(exportPaneText("Audio codec:"), m_audioCodec);
    m_sampleRate = makePanePopUp(m_custom, "audioExportSampleRate");
    custom->addRow(exportPaneText("Sample rate:"), m_sampleRate);
    m_audioDataRate = makePanePopUp(m_custom, "audioExportDataRate");
    custom->addRow(exportPaneText("Audio data rate:"), m_audioDataRate);
    form->addRow(m_custom);
}

void PreferencesExportViewController::viewDidLoad()
{
    m_quality->clear();
    for (const auto& format : VideoExportFormats::all())
        m_quality->addItem(format->localizedName);
    m_quality->addItem(customQualityTitle());
    m_videoCodec->clear();
    for (const auto& codec : VideoExportCodecs::all())
        m_videoCodec->addItem(codec->name);
    m_audioCodec->clear();
    for (const auto& codec : AudioExportCodecs::all())
        m_audioCodec->addItem(codec->name);
    QStringList rates;
    for (const auto& rate : AudioSampleRates::all())
        rates << rate->name;
    fillFromSource(m_sampleRate, rates);
    QStringList dataRates;
    for (const auto& rate : AudioDataRates::all())
        dataRates << rate->name;
    fillFromSource(m_audioDataRate, dataRates);

    connect(m_quality, &QComboBox::activated, this, [this] { qualityChanged(); });
    connect(m_videoCodec, &QComboBox::activated, this,
        [this] { Preferences::set(exportKey(ExportKeys::Video::videoExportCodec), m_videoCodec->currentText()); });
    connect(m_audioCodec, &QComboBox::activated, this,
        [this] { Preferences::set(exportKey(ExportKeys::Audio::audioExportCodec), m_audioCodec->currentText()); });
    connect(m_sizeButton, &QComboBox::activated, this, [this] { sizeModeChanged(); });
    connect(m_frameRateButton, &QComboBox::activated, this, [this] { frameRateModeChanged(); });
    connect(m_dataRateButton, &QComboBox::activated, this, [this] { dataRateModeChanged(); });
    connect(m_audioEnabled, &QComboBox::activated, this, [this] { audioEnabledChanged(); });
    const auto fromSource = [](QComboBox* popUp, const char* name) {
        Preferences::set(exportKey(name), popUp->currentIndex() == 0 ? QString() : popUp->currentText());
    };
    connect(m_sampleRate, &QComboBox::activated, this,
        [this, fromSource] { fromSource(m_sampleRate, ExportKeys::Audio::audioExportSampleRate); });
    connect(m_audioDataRate, &QComboBox::activated, this,
        [this, fromSource] { fromSource(m_audioDataRate, ExportKeys::Audio::audioExportDataRate); });
    const auto storeField = [this](QSpinBox* field, const char* name) {
        connect(field, &QSpinBox::valueChanged, this, [this, field, name] {
            if (!m_showing)
                Preferences::set(exportKey(name), qlonglong(field->value()));
        });
    };
    storeField(m_width, ExportKeys::Video::videoExportSizeWidth);
    storeField(m_height, ExportKeys::Video::videoExportSizeHeight);
    storeField(m_frameRate, ExportKeys::Video::videoExportFrameRateFps);
    storeField(m_dataRate, ExportKeys::Video::videoExportDataRateKbps);
}

void PreferencesExportViewController::showStoredValues()
{
    m_showing = true;
    selectTitle(m_quality, Preferences::getString(exportKey(ExportKeys::exportQuality), QString()));
    qualityChanged();
    // The codecs are stored back as shown, so a title that matches nothing becomes the first codec's.
    selectTitle(m_videoCodec, Preferences::getString(exportKey(ExportKeys::Video::videoExportCodec), QString()));
    Preferences::set(exportKey(ExportKeys::Video::videoExportCodec), m_videoCodec->currentText());
    selectTitle(m_audioCodec, Preferences::getString(exportKey(ExportKeys::Audio::audioExportCodec), QString()));
    Preferences::set(exportKey(ExportKeys::Audio::audioExportCodec), m_audioCodec->currentText());
    m_height->setValue(int(Preferences::getInt(exportKey(ExportKeys::Video::videoExportSizeHeight), 720)));
    m_width->setValue(int(Preferences::getInt(exportKey(ExportKeys::Video::videoExportSizeWidth), 1280)));
    m_sizeButton->setCurrentIndex(Preferences::getBool(exportKey(ExportKeys::Video::videoExportSize), false) ? 1 : 0);
    sizeModeChanged();
    m_frameRate->setValue(int(Preferences::getInt(exportKey(ExportKeys::Video::videoExportFrameRateFps), 25)));
    m_frameRateButton->setCurrentIndex(
        Preferences::getBool(exportKey(ExportKeys::Video::videoExportFrameRate), false) ? 1 : 0);
    frameRateModeChanged();
    m_dataRate->setValue(int(Preferences::getInt(exportKey(ExportKeys::Video::videoExportDataRateKbps), 2500)));
    m_dataRateButton->setCurrentIndex(Preferences::getBool(exportKey(ExportKeys::Video::videoExportDataRate), false) ? 1 : 0);
    dataRateModeChanged();
    m_audioEnabled->setCurrentIndex(Preferences::getBool(exportKey(ExportKeys::Audio::audioExportEnabled), true) ? 0 : 1);
    audioEnabledChanged();
    const QString sampleRate = Preferences::getString(exportKey(ExportKeys::Audio::audioExportSampleRate), QString());
    selectTitle(m_sampleRate, sampleRate);
    const QString dataRate = Preferences::getString(exportKey(ExportKeys::Audio::audioExportDataRate), QString());
    selectTitle(m_audioDataRate, dataRate);
    m_showing = false;
}

void PreferencesExportViewController::qualityChanged()
{
    Preferences::set(exportKey(ExportKeys::exportQuality), m_quality->currentText());
    m_overlayComment->setVisible(m_quality->currentIndex() == 0);
    const bool custom = m_quality->currentText() == customQualityTitle();
    m_warning->setVisible(custom);
    m_custom->setVisible(custom);
    m_includeAudio->setVisible(!custom);
}

void PreferencesExportViewController::twoStateChanged(
    QComboBox* popUp, std::initializer_list<QWidget*> fields, const char* name)
{
    const int index = popUp->currentIndex();
    if (index != 0 && index != 1)
        return;
    for (QWidget* field : fields)
        field->setVisible(index == 1);
    Preferences::set(exportKey(name), index == 1);
}

void PreferencesExportViewController::sizeModeChanged()
{
    twoStateChanged(m_sizeButton, { m_width, m_height, m_sizeX }, ExportKeys::Video::videoExportSize);
}

void PreferencesExportViewController::frameRateModeChanged()
{
    twoStateChanged(m_frameRateButton, { m_frameRate, m_fps }, ExportKeys::Video::videoExportFrameRate);
}

void PreferencesExportViewController::dataRateModeChanged()
{
    twoStateChanged(m_dataRateButton, { m_dataRate, m_kbps }, ExportKeys::Video::videoExportDataRate);
}

void PreferencesExportViewController::audioEnabledChanged()
{
    const bool enabled = m_audioEnabled->currentIndex() == 0;
    for (QComboBox* popUp : { m_audioDataRate, m_sampleRate, m_audioCodec })
        popUp->setEnabled(enabled);
    Preferences::set(exportKey(ExportKeys::Audio::audioExportEnabled), enabled);
}
