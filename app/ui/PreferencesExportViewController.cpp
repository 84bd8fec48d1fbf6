/*
 * Lets the user edit the export settings and shows the stored ones. The constructor lays out the
 * rows and binds the check box and number fields to their settings; viewDidLoad() fills the
 * pop-ups and connects them, and showStoredValues() then selects the entries, so it needs the
 * pop-ups filled. A user's choice is stored first, and a show method then updates the rows that
 * depend on it. Those show methods read the controls rather than the settings, so a control must
 * hold its new value before they run.
 */
#include "app/ui/PreferencesExportViewController.h"

#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"
#include "export/AudioDataRate.h"
#include "export/AudioExportCodec.h"
#include "export/AudioSampleRate.h"
#include "export/ExportSettings.h"
#include "export/VideoExportCodec.h"
#include "export/VideoExportFormat.h"
#include "media/EvenPictureSide.h"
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

QString exportKey(const char* name)
{
    return QString::fromLatin1(name);
}

QString storedTitle(const char* name)
{
    return Preferences::getString(exportKey(name), QString());
}

QSpinBox* integerField(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(minimum, maximum);
    return field;
}

QLabel* noteLabel(QWidget* parent, const char* name)
{
    auto* note = new QLabel(parent);
    note->setObjectName(QLatin1String(name));
    note->setWordWrap(true);
    // Wide enough that a note takes a line or two, not a column.
    note->setMinimumWidth(440);
    note->hide();
    return note;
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
    // The separator takes an index of its own: with two titles, "From source" is 0, the separator
    // 1 and the titles 2 and 3. Code that reads these pop-ups therefore goes by the text, with
    // index 0 as the one special case.
    popUp->clear();
    popUp->addItem(localized("From source", "use audio from source"));
    popUp->insertSeparator(1);
    popUp->addItems(titles);
}

// The item of the entry the export uses; index 0 without one ("From source" for the rates).
void selectEntry(QComboBox* popUp, const QString* title)
{
    // findText() gives -1 for a title that is not in the list, which ends at index 0 just as a
    // null title does.
    const int found = title ? popUp->findText(*title) : -1;
    popUp->setCurrentIndex(found < 0 ? 0 : found);
}

// The title a "From source" pop-up stores: empty for index 0.
QString fromSourceTitle(const QComboBox* popUp)
{
    // Decided by index, so that the localized words "From source" never end up in the settings.
    return popUp->currentIndex() == 0 ? QString() : popUp->currentText();
}

} // namespace

// The pop-ups made with makePanePopUp() stay empty here until viewDidLoad(), while the two-state
// ones get both items at once. The dependent rows get their visibility from the show methods.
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
    // This box edits exportWithAudio and is shown for the ready-made qualities. The custom quality
    // has its own audio pop-up, stored under audioExportEnabled; showQuality() shows one or the
    // other.
    bindCheckBox(m_includeAudioBox, exportKey(ExportKeys::exportWithAudio));
    form->addRow(QString(), m_includeAudio);

    m_custom = new QWidget(this);
    m_custom->setObjectName(QStringLiteral("customExportSettingsStackView"));
    auto* custom = new QFormLayout(m_custom);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_videoCodec = makePanePopUp(m_custom, "videoCodec");
    custom->addRow(exportPaneText("Video codec:"), m_videoCodec);

    // Puts a pop-up and its fields on one line; the stretch at the end keeps them together at the
    // left. The widgets stay separate arguments because showTwoState() later hides the fields and
    // leaves the pop-up in place.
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
    // The lower limit of 2 is the smallest even side above zero, and with steps of two the arrows
    // go 2, 4, 6 from there.
    m_width = integerField(m_custom, "videoSizeWidth", 2, 7680);
    m_sizeX = new QLabel(QStringLiteral("x"), m_custom);
    m_height = integerField(m_custom, "videoSizeHeight", 2, 4320);
    // The pictures are 4:2:0: the sides step by two.
    m_width->setSingleStep(2);
    m_height->setSingleStep(2);
    custom->addRow(exportPaneText("Frame size:"), valueRow(m_sizeButton, { m_width, m_sizeX, m_height }));
    m_sizeNote = noteLabel(m_custom, "sizeNote");
    custom->addRow(QString(), m_sizeNote);
    m_frameRateButton = twoStatePopUp(m_custom, "videoFrameRateButton", "Source frame rate", "Own frame rate");
    m_frameRate = integerField(m_custom, "videoFrameRate", 1, 240);
    m_fps = new QLabel(exportPaneText("fps"), m_custom);
    custom->addRow(exportPaneText("Frame rate:"), valueRow(m_frameRateButton, { m_frameRate, m_fps }));
    m_dataRateButton = twoStatePopUp(m_custom, "videoDataRateButton", "Automatic data rate", "Own data rate");
    m_dataRate = integerField(m_custom, "videoDataRate", 1, 1000000);
    m_kbps = new QLabel(exportPaneText("kbit/s"), m_custom);
    custom->addRow(exportPaneText("Data rate:"), valueRow(m_dataRateButton, { m_dataRate, m_kbps }));
    // Here index 0 means that audio is on, so the stored Bool is true for index 0, the reverse of
    // the three pop-ups above.
    m_audioEnabled = twoStatePopUp(m_custom, "audioExportEnabled", "With audio", "Without audio");
    custom->addRow(exportPaneText("Audio:"), m_audioEnabled);
    m_audioCodec = makePanePopUp(m_custom, "audioCodec");
    custom->addRow(exportPaneText("Audio codec:"), m_audioCodec);
    m_audioCodecNote = noteLabel(m_custom, "audioCodecNote");
    custom->addRow(QString(), m_audioCodecNote);
    m_sampleRate = makePanePopUp(m_custom, "audioExportSampleRate");
    custom->addRow(exportPaneText("Sample rate:"), m_sampleRate);
    m_audioDataRate = makePanePopUp(m_custom, "audioExportDataRate");
    custom->addRow(exportPaneText("Audio data rate:"), m_audioDataRate);
    m_audioDataRateNote = noteLabel(m_custom, "audioDataRateNote");
    custom->addRow(QString(), m_audioDataRateNote);
    form->addRow(m_custom);

    // The writer keeps the sides even: the fields show what it writes and say when they rounded.
    bindSpinBox(m_width, exportKey(ExportKeys::Video::videoExportSizeWidth), evenPictureSide, [this](int wanted, int) {
        m_wantedWidth = wanted;
        showSizeNote();
    });
    bindSpinBox(m_height, exportKey(ExportKeys::Video::videoExportSizeHeight), evenPictureSide,
        [this](int wanted, int) {
            m_wantedHeight = wanted;
            showSizeNote();
        });
    bindSpinBox(m_frameRate, exportKey(ExportKeys::Video::videoExportFrameRateFps));
    bindSpinBox(m_dataRate, exportKey(ExportKeys::Video::videoExportDataRateKbps));
}

void PreferencesExportViewController::viewDidLoad()
{
    m_quality->clear();
    for (const auto& format : VideoExportFormats::all())
        m_quality->addItem(format->localizedName);
    // The custom entry comes after the formats and is recognised by its title, so adding a format
    // does not disturb it.
    m_quality->addItem(VideoExportFormats::customTitle());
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

    using Video = ExportKeys::Video;
    using Audio = ExportKeys::Audio;
    // activated is emitted for a user's choice only, not for setCurrentIndex(). That is why
    // showStoredValues() can select entries without writing them back to the settings.
    connect(m_quality, &QComboBox::activated, this, [this] { qualityChanged(); });
    connect(m_videoCodec, &QComboBox::activated, this,
        [this] { Preferences::set(exportKey(Video::videoExportCodec), m_videoCodec->currentText()); });
    connect(m_audioCodec, &QComboBox::activated, this, [this] {
        Preferences::set(exportKey(Audio::audioExportCodec), m_audioCodec->currentText());
        showAudioNotes();
    });
    connect(m_sizeButton, &QComboBox::activated, this, [this] { twoStateChanged(m_sizeButton, Video::videoExportSize); });
    connect(m_frameRateButton, &QComboBox::activated, this,
        [this] { twoStateChanged(m_frameRateButton, Video::videoExportFrameRate); });
    connect(m_dataRateButton, &QComboBox::activated, this,
        [this] { twoStateChanged(m_dataRateButton, Video::videoExportDataRate); });
    connect(m_audioEnabled, &QComboBox::activated, this, [this] { audioEnabledChanged(); });
    connect(m_sampleRate, &QComboBox::activated, this, [this] {
        // An empty title is stored for "From source", and showStoredValues() selects index 0 again
        // when no rate is found for the stored title.
        Preferences::set(exportKey(Audio::audioExportSampleRate), fromSourceTitle(m_sampleRate));
        showAudioNotes();
    });
    connect(m_audioDataRate, &QComboBox::activated, this, [this] {
        Preferences::set(exportKey(Audio::audioExportDataRate), fromSourceTitle(m_audioDataRate));
        showAudioNotes();
    });
}

// Each pop-up is set before the show method that reads it. The audio codec and both rates come
// before showAudio(), because the audio notes are worked out from all three together.
void PreferencesExportViewController::showStoredValues()
{
    using Video = ExportKeys::Video;
    using Audio = ExportKeys::Audio;
    // The entries an export would use; a title that names none is left as stored until the user chooses.
    const QString quality = storedTitle(ExportKeys::exportQuality);
    // The custom title is tested first, as it is not one of the formats that exported() is asked
    // to look up.
    const QString format = quality == VideoExportFormats::customTitle()
        ? quality
        : VideoExportFormats::exported(quality)->localizedName;
    selectEntry(m_quality, &format);
    showQuality();
    const QString videoCodec = ExportSettings::exportVideoCodec(storedTitle(Video::videoExportCodec))->name;
    selectEntry(m_videoCodec, &videoCodec);
    const QString audioCodec = ExportSettings::exportAudioCodec(storedTitle(Audio::audioExportCodec))->name;
    selectEntry(m_audioCodec, &audioCodec);
    // The number fields follow their settings themselves.
    m_sizeButton->setCurrentIndex(Preferences::getBool(exportKey(Video::videoExportSize), false) ? 1 : 0);
    showSizeMode();
    m_frameRateButton->setCurrentIndex(Preferences::getBool(exportKey(Video::videoExportFrameRate), false) ? 1 : 0);
    showFrameRateMode();
    m_dataRateButton->setCurrentIndex(Preferences::getBool(exportKey(Video::videoExportDataRate), false) ? 1 : 0);
    showDataRateMode();
    // The order is turned round here: true, also the fallback, selects index 0, "With audio".
    m_audioEnabled->setCurrentIndex(Preferences::getBool(exportKey(Audio::audioExportEnabled), true) ? 0 : 1);
    const auto sampleRate = ExportSettings::exportSampleRate(storedTitle(Audio::audioExportSampleRate));
    // Without a rate the null pointer selects "From source". The pointer otherwise refers to a
    // name held by `sampleRate`, which outlives the call.
    selectEntry(m_sampleRate, sampleRate ? &sampleRate->name : nullptr);
    const auto dataRate = ExportSettings::exportAudioDataRate(storedTitle(Audio::audioExportDataRate));
    selectEntry(m_audioDataRate, dataRate ? &dataRate->name : nullptr);
    showAudio();
}

void PreferencesExportViewController::qualityChanged()
{
    Preferences::set(exportKey(ExportKeys::exportQuality), m_quality->currentText());
    showQuality();
}

void PreferencesExportViewController::showQuality()
{
    // The note about copied samples belongs to the first entry, so it depends on the order of
    // VideoExportFormats::all().
    m_overlayComment->setVisible(m_quality->currentIndex() == 0);
    const bool custom = m_quality->currentText() == VideoExportFormats::customTitle();
    m_warning->setVisible(custom);
    m_custom->setVisible(custom);
    // The plain audio check box and the custom block exclude each other, so only one audio switch
    // is in view at a time.
    m_includeAudio->setVisible(!custom);
}

// Shared by the size, frame rate and data rate pop-ups: index 1 stores true, index 0 false. The
// last branch takes whatever is not one of the first two, so a further two-state pop-up needs a
// branch of its own.
void PreferencesExportViewController::twoStateChanged(QComboBox* popUp, const char* name)
{
    const int index = popUp->currentIndex();
    // currentIndex() is -1 when nothing is selected; nothing is stored then.
    if (index != 0 && index != 1)
        return;
    Preferences::set(exportKey(name), index == 1);
    if (popUp == m_sizeButton)
        showSizeMode();
    else if (popUp == m_frameRateButton)
        showFrameRateMode();
    else
        showDataRateMode();
}

// Only the visibility changes. A hidden field keeps its number, which is there again when the user
// goes back to index 1.
void PreferencesExportViewController::showTwoState(QComboBox* popUp, std::initializer_list<QWidget*> fields)
{
    const int index = popUp->currentIndex();
    if (index != 0 && index != 1)
        return;
    for (QWidget* field : fields)
        field->setVisible(index == 1);
}

void PreferencesExportViewController::showSizeMode()
{
    showTwoState(m_sizeButton, { m_width, m_height, m_sizeX });
    // The size note also depends on the mode, so it is worked out again after each change of the
    // pop-up.
    showSizeNote();
}

void PreferencesExportViewController::showFrameRateMode()
{
    showTwoState(m_frameRateButton, { m_frameRate, m_fps });
}

void PreferencesExportViewController::showDataRateMode()
{
    showTwoState(m_dataRateButton, { m_dataRate, m_kbps });
}

void PreferencesExportViewController::showSizeNote()
{
    // One differing side is enough: if the width asked for was 1281 and the field now holds
    // another number, the note appears even when the height was taken as it is.
    const bool rounded = m_wantedWidth != m_width->value() || m_wantedHeight != m_height->value();
    m_sizeNote->setText(localized("Rounded to %@ x %@: the codecs write even sides only.", "preferences export",
        m_width->value(), m_height->value()));
    // With the source size the fields are hidden and the note about them would have nothing to
    // refer to.
    m_sizeNote->setVisible(rounded && m_sizeButton->currentIndex() == 1);
}

void PreferencesExportViewController::audioEnabledChanged()
{
    Preferences::set(exportKey(ExportKeys::Audio::audioExportEnabled), m_audioEnabled->currentIndex() == 0);
    showAudio();
}

// Without audio the three pop-ups are disabled rather than hidden, and their selections and stored
// titles stay as they are.
void PreferencesExportViewController::showAudio()
{
    const bool enabled = m_audioEnabled->currentIndex() == 0;
    for (QComboBox* popUp : { m_audioDataRate, m_sampleRate, m_audioCodec })
        popUp->setEnabled(enabled);
    showAudioNotes();
}

// Works from the pop-ups' current entries, so it has to run after every change to the audio
// switch, the codec or either rate. Both texts are set even when their note stays hidden; only the
// visibility carries the decision.
void PreferencesExportViewController::showAudioNotes()
{
    const bool enabled = m_audioEnabled->currentIndex() == 0;
    const auto codec = ExportSettings::exportAudioCodec(m_audioCodec->currentText());
    m_audioCodecNote->setText(localized("The installed FFmpeg cannot encode %@: the export writes AAC-LC instead.",
        "preferences export", codec->name));
    m_audioCodecNote->setVisible(enabled && AudioExportCodecs::writtenAsAacLc(codec->setting));

    const auto sampleRate = ExportSettings::exportSampleRate(fromSourceTitle(m_sampleRate));
    const auto dataRate = ExportSettings::exportAudioDataRate(fromSourceTitle(m_audioDataRate));
    // The 0 stands for "From source" and is never shown, since the note below requires a data
    // rate.
    const std::int32_t written = dataRate ? ExportSettings::writtenAudioBitRate(*dataRate, sampleRate.get()) : 0;
    m_audioDataRateNote->setText(localized("At %@ the export writes %@ kbps.", "preferences export",
        sampleRate ? sampleRate->name : QString(), written / 1000));
    // The note needs a chosen sample rate to name and appears only when the written rate differs
    // from the chosen one: 128000 chosen and 96000 written shows it, 128000 for both does not.
    m_audioDataRateNote->setVisible(enabled && dataRate && sampleRate && written != dataRate->rate);
}
