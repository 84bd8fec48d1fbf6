/*
 * Shows the selected buttons' look in a form and writes the user's edits back to the board.
 * update() resets the controls and then fills them from one button or from the values several
 * buttons share. Checkboxes, pop-ups, colours and images are stored by one handler call, while
 * number fields and the rotation slider change the buttons live and hand the final value to the
 * board when the edit ends. For that, the buttons an edit began on and their old values are kept
 * until it is finished. m_updating marks a refresh, so that colours set by code are not stored as
 * choices.
 */
#include "scheme/ui/InspectorAppearanceViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"
#include "scheme/ui/InspectorControls.h"
#include "services/ImageExtensions.h"
#include "services/ui/NSButtonTooltip.h"
#include "widgets/ColorWell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using AppearanceKey = HighlightButtonSetValueForType;
using HighlightButtonValues::commonValueAs;
using InspectorControls::isOn;
using InspectorControls::setChecked;
using InspectorControls::setMixed;

namespace {

// Item data of the alignment's "Multiple values" entry.
constexpr int multipleAlignmentEntry = -1;

// Ten significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3 in an English
// locale, and a whole 120 shows without decimals.
QString numberText(double value)
{
    return QLocale().toString(value, 'g', 10);
}

// Reads the locale's notation first and plain C notation second. With German settings 1234,56 is
// read at once, 1234.56 fails there and is read by the second try, but 1.234 means 1234 because
// the dot groups thousands. Empty text, as in a field that shows only its placeholder, gives
// nothing.
std::optional<double> numberValue(const QLineEdit* field)
{
    const QString text = field->text().trimmed();
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tooltips open at once, below the row.
QWidget* segmentRow(
    QWidget* parent, QButtonGroup* group, const QStringList& titles, bool checkable, const QStringList& tooltips = {})
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < titles.size(); ++index) {
        auto* segment = new NSButtonTooltip(row);
        segment->setText(titles[index]);
        segment->setTooltipPreferredEdge(NSButtonTooltipPopover::maxY);
        if (index < tooltips.size())
            segment->setToolTip(tooltips[index]);
        segment->setCheckable(checkable);
        // The index becomes the id that idClicked hands to the handlers, so the order of the
        // titles decides which segment number means what.
        group->addButton(segment, index);
        layout->addWidget(segment);
    }
    layout->addStretch();
    return row;
}

} // namespace

// Builds the form and then connects it. Signals that come from the user alone, such as clicked,
// activated and textEdited, are used where Qt offers them, so a refresh that sets a control does
// not run its handler.
InspectorAppearanceViewController::InspectorAppearanceViewController(HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
    , m_multipleLocalizedString(localized("Multiple values", "editing mulitple items at once with more than one value"))
{
    setObjectName(QStringLiteral("InspectorAppearanceViewController"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addLayout(form);
    outer->addStretch();

    const auto label = [this](const char* text, const char* name) {
        auto* shown = new QLabel(localized(text, "appearance inspector label"), this);
        shown->setObjectName(QString::fromLatin1(name));
        return shown;
    };
    const auto checkbox = [this, form](const char* text, const char* name) {
        auto* box = new QCheckBox(localized(text, "appearance inspector checkbox"), this);
        box->setObjectName(QString::fromLatin1(name));
        form->addRow(box);
        return box;
    };
    const auto number = [this, form](QLabel* shown, const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(shown, field);
        return field;
    };
    const auto well = [this, form](QLabel* shown, const char* name) {
        auto* swatch = new ColorWell(Qt::black, this);
        swatch->setObjectName(QString::fromLatin1(name));
        swatch->setMinimumWidth(60);
        form->addRow(shown, swatch);
        return swatch;
    };

    m_outletDisplayName = checkbox("Show name", "outletDisplayName");
    m_outletDisplayBorder = checkbox("Show border", "outletDisplayBorder");
    m_outletDisplayHotkey = checkbox("Show hotkey", "outletDisplayHotkey");
    m_outletLockPosition = checkbox("Lock position", "outletLockPosition");
    m_labelWidth = label("Width", "labelWidth");
    m_outletWidth = number(m_labelWidth, "outletWidth");
    m_labelHeight = label("Height", "labelHeight");
    m_outletHeight = number(m_labelHeight, "outletHeight");
    m_labelXPosition = label("X", "labelXPosition");
    m_outletX = number(m_labelXPosition, "outletX");
    m_labelYPosition = label("Y", "labelYPosition");
    m_outletY = number(m_labelYPosition, "outletY");

    m_labelRotation = label("Rotation", "labelRotation");
    m_outletRotation = new QSlider(Qt::Horizontal, this);
    m_outletRotation->setObjectName(QStringLiteral("outletRotation"));
    // The slider counts whole steps of 1 / rotationSliderScale, from minus to plus pi. The casts
    // cut towards zero, so neither end goes past pi: if the scale were 1000, the range would be
    // -3141 to 3141.
    m_outletRotation->setRange(
        static_cast<int>(-M_PI * rotationSliderScale), static_cast<int>(M_PI * rotationSliderScale));
    m_outletRotation->setSingleStep(rotationSliderScale / 100);
    m_outletRotation->setPageStep(rotationSliderScale / 10);
    form->addRow(m_labelRotation, m_outletRotation);

    m_labelImage = label("Image", "labelImage");
    m_outletImage = new ImageViewWithFinder(this);
    m_outletImage->setObjectName(QStringLiteral("outletImage"));
    form->addRow(m_labelImage, m_outletImage);
    auto* imageRow = new QWidget(this);
    auto* imageLayout = new QHBoxLayout(imageRow);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_outletMirrorImage = new QButtonGroup(this);
    m_mirrorSegments = segmentRow(imageRow, m_outletMirrorImage,
        { localized("Flip horizontally", "appearance inspector"),
            localized("Flip vertically", "appearance inspector") },
        false);
    imageLayout->addWidget(m_mirrorSegments);
    m_outletRemoveImage = new QPushButton(localized("Remove", "appearance inspector, remove the image"), imageRow);
    m_outletRemoveImage->setObjectName(QStringLiteral("outletRemoveImage"));
    imageLayout->addWidget(m_outletRemoveImage);
    form->addRow(QString(), imageRow);

    m_labelOrder = label("Order", "labelOrder");
    m_outletOrderButtons = new QButtonGroup(this);
    m_orderSegments = segmentRow(this, m_outletOrderButtons,
        { localized("To back", "appearance inspector, stacking order"),
            localized("Backward", "appearance inspector, stacking order"),
            localized("Forward", "appearance inspector, stacking order"),
            localized("To front", "appearance inspector, stacking order") },
        false);
    form->addRow(m_labelOrder, m_orderSegments);

    m_labelFontSize = label("Font size", "labelFontSize");
    m_outletFontSize = number(m_labelFontSize, "outletFontSize");
    m_outletTextDecoration = new QButtonGroup(this);
    // A button group is exclusive by default; without this, bold and italic could not be on
    // together.
    m_outletTextDecoration->setExclusive(false);
    m_decorationSegments = segmentRow(this, m_outletTextDecoration,
        { localized("B", "appearance inspector, bold"), localized("I", "appearance inspector, italic"),
            localized("U", "appearance inspector, underline"), localized("S", "appearance inspector, strikethrough") },
        true,
        { localized("Bold", "appearance inspector tooltip"), localized("Italic", "appearance inspector tooltip"),
            localized("Underline", "appearance inspector tooltip"),
            localized("Strikethrough", "appearance inspector tooltip") });
    form->addRow(QString(), m_decorationSegments);

    m_labelAlignment = label("Alignment", "labelAlignment");
    m_outletAlignment = new QComboBox(this);
    m_outletAlignment->setObjectName(QStringLiteral("outletAlignment"));
    const char* alignments[] = { "Top left", "Top centre", "Top right", "Middle left", "Centre", "Middle right",
        "Bottom left", "Bottom centre", "Bottom right" };
    // The tag is stored as item data and is compared with the button's alignment cast to int, so
    // these texts must keep the order of the TextContextAlignment values.
    for (int tag = 0; tag < 9; ++tag)
        m_outletAlignment->addItem(localized(alignments[tag], "appearance inspector, text alignment"), tag);
    form->addRow(m_labelAlignment, m_outletAlignment);

    m_labelBackgroundColor = label("Background", "labelBackgroundColor");
    m_outletBackgroundColor = well(m_labelBackgroundColor, "outletBackgroundColor");
    m_outletColorBackgroundVariable = new QComboBox(this);
    m_outletColorBackgroundVariable->setObjectName(QStringLiteral("outletColorBackgroundVariable"));
    // The fixed head of the menu; reloadColourVariableMenu removes and rebuilds only what follows
    // it, so both entries must stay in front.
    m_outletColorBackgroundVariable->addItem(
        localized("Regular colour", "appearance inspector, colour variable menu"), regularColourEntry);
    m_outletColorBackgroundVariable->addItem(
        localized("New colour variable…", "appearance inspector, colour variable menu"), newColourVariableEntry);
    form->addRow(QString(), m_outletColorBackgroundVariable);
    m_labelBorderColor = label("Border", "labelBorderColor");
    m_outletBorderColor = well(m_labelBorderColor, "outletBorderColor");
    m_labelTextColor = label("Text", "labelTextColor");
    m_outletTextColor = well(m_labelTextColor, "outletTextColor");

    setTabOrder(m_outletWidth, m_outletHeight);
    setTabOrder(m_outletHeight, m_outletX);
    setTabOrder(m_outletX, m_outletY);
    setTabOrder(m_outletY, m_outletFontSize);

    connect(m_outletDisplayName, &QCheckBox::clicked, this, &InspectorAppearanceViewController::displayNameClicked);
    connect(m_outletDisplayBorder, &QCheckBox::clicked, this, &InspectorAppearanceViewController::displayBorderClicked);
    connect(m_outletDisplayHotkey, &QCheckBox::clicked, this, &InspectorAppearanceViewController::displayHotkeyClicked);
    connect(m_outletLockPosition, &QCheckBox::clicked, this, &InspectorAppearanceViewController::lockPositionClicked);
    for (const NumberField field :
        { NumberField::width, NumberField::height, NumberField::x, NumberField::y, NumberField::fontSize }) {
        connect(fieldOf(field), &QLineEdit::textEdited, this, [this, field] { numberEdited(field); });
        connect(fieldOf(field), &QLineEdit::editingFinished, this, [this, field] { numberEditingFinished(field); });
    }
    connect(m_outletRotation, &QSlider::sliderPressed, this, &InspectorAppearanceViewController::rotationPressed);
    connect(m_outletRotation, &QSlider::sliderMoved, this, &InspectorAppearanceViewController::rotationDragged);
    connect(m_outletRotation, &QSlider::sliderReleased, this, &InspectorAppearanceViewController::rotationReleased);
    // Keys and clicks on the groove move the slider without a drag: each such move is a step of its own.
    connect(m_outletRotation, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || m_outletRotation->isSliderDown())
            return;
        // Qt sends actionTriggered before the slider's value has changed, and rotationReleased
        // reads value(). The queued call runs afterwards and finds the new value.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // No drag has turned the buttons yet, so the press still records their angle from
                // before the key or click.
                rotationPressed();
                rotationReleased();
            },
            Qt::QueuedConnection);
    });
    connect(m_outletMirrorImage, &QButtonGroup::idClicked, this, &InspectorAppearanceViewController::mirrorImage);
    connect(m_outletOrderButtons, &QButtonGroup::idClicked, this, &InspectorAppearanceViewController::orderButtons);
    connect(m_outletTextDecoration, &QButtonGroup::idClicked, this,
        &InspectorAppearanceViewController::textDecorationClicked);
    connect(m_outletAlignment, &QComboBox::activated, this, &InspectorAppearanceViewController::alignmentChosen);
    connect(m_outletColorBackgroundVariable, &QComboBox::activated, this,
        &InspectorAppearanceViewController::colourVariableChosen);
    connect(m_outletBackgroundColor, &ColorWell::colorChanged, this,
        &InspectorAppearanceViewController::backgroundColorChosen);
    connect(m_outletBorderColor, &ColorWell::colorChanged, this, &InspectorAppearanceViewController::borderColorChosen);
    connect(m_outletTextColor, &ColorWell::colorChanged, this, &InspectorAppearanceViewController::textColorChosen);
    // Stores the empty image directly. The path through imageFileChosen would take an empty well
    // for a file that gave no picture and show the old image again.
    connect(m_outletRemoveImage, &QPushButton::clicked, this, [this] {
        m_outletImage->setImage(std::nullopt);
        imageChosen();
    });
}

InspectorAppearanceViewController::~InspectorAppearanceViewController() = default;

void InspectorAppearanceViewController::viewDidLoad()
{
    // The well tells its own choice by itself as the object: another window's well never reaches this one.
    QPointer<InspectorAppearanceViewController> self(this);
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), m_outletImage,
        NotificationCenter::Delivery::PostingThread, [self](const Notification&) {
            if (self)
                self->imageFileChosen();
        });
    connect(this, &QObject::destroyed, [token] { NotificationCenter::defaultCenter().removeObserver(token); });
    update();
}

// Null without a document, which the handlers test before they edit. The shared pointer also keeps
// the board alive for the length of the call.
std::shared_ptr<Highlightscheme> InspectorAppearanceViewController::scheme() const
{
    return m_document ? m_document->highlightscheme() : nullptr;
}

Highlightscheme::ButtonList InspectorAppearanceViewController::selectedButtons() const
{
    auto board = scheme();
    return board ? board->selectedHighlightButtons() : Highlightscheme::ButtonList();
}

std::shared_ptr<HighlightButton> InspectorAppearanceViewController::selectedButton() const
{
    const auto selected = selectedButtons();
    return selected.size() == 1 ? selected.front() : nullptr;
}

QLineEdit* InspectorAppearanceViewController::fieldOf(NumberField field) const
{
    switch (field) {
    case NumberField::width:
        return m_outletWidth;
    case NumberField::height:
        return m_outletHeight;
    case NumberField::x:
        return m_outletX;
    case NumberField::y:
        return m_outletY;
    case NumberField::fontSize:
        return m_outletFontSize;
    }
    return m_outletWidth;
}

// --- refresh

void InspectorAppearanceViewController::update()
{
    // A value being typed lands on the buttons it was typed for before the fields show another selection.
    if (m_editingField && selectedButtons() != m_editButtons)
        numberEditingFinished(*m_editingField);
    // Raised over the whole refresh. The methods called below exchange the flag and restore it, so
    // it stays up until the last line.
    m_updating = true;
    // The reset comes first in each refresh: it takes away what a selection of several leaves
    // behind, such as placeholders and the extra alignment entry, so the two methods after it need
    // only fill in values.
    showNoSelection();
    const auto selected = selectedButtons();
    if (selected.size() == 1)
        showSingleSelection(*selected.front());
    else if (!selected.empty())
        showMultipleSelection(selected);
    m_updating = false;
}

void InspectorAppearanceViewController::showNoSelection()
{
    const bool updating = std::exchange(m_updating, true);
    for (QCheckBox* box : { m_outletDisplayName, m_outletDisplayBorder, m_outletDisplayHotkey, m_outletLockPosition })
        box->setTristate(false);
    for (const NumberField field :
        { NumberField::width, NumberField::height, NumberField::x, NumberField::y, NumberField::fontSize })
        fieldOf(field)->setPlaceholderText(QString());
    // Only direct children are touched, since Qt disables a row's segments and buttons along with
    // the row.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(false);
    setChecked(m_outletDisplayName, true);
    setChecked(m_outletDisplayBorder, true);
    setChecked(m_outletDisplayHotkey, true);
    setChecked(m_outletLockPosition, false);
    // While a number is being typed, all five fields keep their text, so a refresh in the middle
    // of an edit does not replace a half-typed value.
    if (!m_editingField) {
        for (QLineEdit* field : { m_outletWidth, m_outletHeight, m_outletX, m_outletY })
            field->setText(numberText(0));
        m_outletFontSize->setText(numberText(12));
    }
    m_outletRotation->setValue(0);
    m_outletImage->setImage(std::nullopt);
    for (QAbstractButton* segment : m_outletTextDecoration->buttons())
        segment->setChecked(false);
    removeMultipleAlignment();
    m_outletBackgroundColor->setColor(Qt::gray);
    m_outletBorderColor->setColor(Qt::black);
    m_outletTextColor->setColor(Qt::black);
    m_updating = updating;
}

void InspectorAppearanceViewController::showSingleSelection(const HighlightButton& button)
{
    const bool updating = std::exchange(m_updating, true);
    // Everything is enabled before the values are set because showBackgroundVariable may then
    // disable the background well; the other way round the well would be open while a variable
    // rules the colour.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    setChecked(m_outletDisplayName, button.displayName());
    setChecked(m_outletDisplayBorder, button.displayStroke());
    setChecked(m_outletDisplayHotkey, button.displayHotkey());
    setChecked(m_outletLockPosition, button.lockPosition());
    if (!m_editingField) {
        m_outletWidth->setText(numberText(button.size().width()));
        m_outletHeight->setText(numberText(button.size().height()));
        m_outletX->setText(numberText(button.position().x()));
        m_outletY->setText(numberText(button.position().y()));
        m_outletFontSize->setText(numberText(button.nameSize()));
    }
    // Rounded to the nearest slider step, so the slider may differ slightly from the stored angle.
    // The button keeps its exact angle, as setValue runs none of the rotation handlers.
    m_outletRotation->setValue(static_cast<int>(std::lround(button.rotation() * rotationSliderScale)));
    m_outletImage->setImage(button.backgroundImage());
    m_outletTextDecoration->button(0)->setChecked(button.bold());
    m_outletTextDecoration->button(1)->setChecked(button.italic());
    m_outletTextDecoration->button(2)->setChecked(button.underline());
    m_outletTextDecoration->button(3)->setChecked(button.strikethrough());
    m_outletAlignment->setCurrentIndex(m_outletAlignment->findData(static_cast<int>(button.alignment())));
    if (const auto& variable = button.backgroundColorVariable()) {
        showBackgroundVariable(variable);
    } else {
        m_outletBackgroundColor->setColor(button.backgroundColor());
        m_outletBackgroundColor->setEnabled(true);
    }
    reloadColourVariableMenu(button.backgroundColorVariable());
    m_outletBorderColor->setColor(button.strokeColor());
    m_outletTextColor->setColor(button.nameColor());
    m_updating = updating;
}

// Shows a value only where the whole selection agrees. Where it differs, checkboxes turn mixed,
// number fields go blank with a placeholder, and the other controls fall back to a neutral look
// that is not written to the buttons.
void InspectorAppearanceViewController::showMultipleSelection(const Highlightscheme::ButtonList& buttons)
{
    const bool updating = std::exchange(m_updating, true);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    const std::pair<QCheckBox*, AppearanceKey> boxes[] = { { m_outletDisplayName, AppearanceKey::displayName },
        { m_outletDisplayBorder, AppearanceKey::displayStroke },
        { m_outletDisplayHotkey, AppearanceKey::displayHotkey },
        { m_outletLockPosition, AppearanceKey::lockPosition } };
    for (const auto& [box, key] : boxes) {
        if (const auto on = commonValueAs<bool>(buttons, key))
            setChecked(box, *on);
        else
            setMixed(box);
    }
    // The text for several values goes in the placeholder and not in the field itself, so there is
    // nothing that numberValue could parse and the user can type without deleting first.
    const auto showNumber = [this](QLineEdit* field, std::optional<double> value) {
        field->setText(value ? numberText(*value) : QString());
        field->setPlaceholderText(value ? QString() : m_multipleLocalizedString);
    };
    if (!m_editingField) {
        // Despite the name it serves positions too. Widths of 100, 100 and 120 set shared to 100,
        // match once, then differ and give nothing; three times 100 gives 100. The comparison is
        // exact, so 100 and 100.0001 count as different.
        const auto sizes = [&](auto read) {
            std::optional<double> shared;
            for (const auto& button : buttons) {
                const double value = read(*button);
                if (shared && *shared != value)
                    return std::optional<double>();
                shared = value;
            }
            return shared;
        };
        showNumber(m_outletWidth, sizes([](const HighlightButton& b) { return b.size().width(); }));
        showNumber(m_outletHeight, sizes([](const HighlightButton& b) { return b.size().height(); }));
        showNumber(m_outletX, sizes([](const HighlightButton& b) { return b.position().x(); }));
        showNumber(m_outletY, sizes([](const HighlightButton& b) { return b.position().y(); }));
        const auto fontSize = commonValueAs<std::int32_t>(buttons, AppearanceKey::nameSize);
        showNumber(m_outletFontSize, fontSize ? std::optional<double>(*fontSize) : std::nullopt);
    }
    const auto decorations = { AppearanceKey::textDecorationBold, AppearanceKey::textDecorationItalic,
        AppearanceKey::textDecorationUnderline, AppearanceKey::textDecorationStrikethrough };
    int segment = 0;
    // The keys follow the segments' ids 0 to 3. A style only some buttons have shows as off, so
    // the first click on it turns it on for the whole selection.
    for (const AppearanceKey key : decorations)
        m_outletTextDecoration->button(segment++)->setChecked(commonValueAs<bool>(buttons, key).value_or(false));
    if (const auto alignment = commonValueAs<TextContextAlignment>(buttons, AppearanceKey::alignment)) {
        m_outletAlignment->setCurrentIndex(m_outletAlignment->findData(static_cast<int>(*alignment)));
    } else {
        // The entry is added only for this state and chosen as the last row; the next refresh
        // removes it, so repeated refreshes do not pile up copies.
        m_outletAlignment->addItem(m_multipleLocalizedString, multipleAlignmentEntry);
        m_outletAlignment->setCurrentIndex(m_outletAlignment->count() - 1);
    }
    const auto rotation = commonValueAs<double>(buttons, AppearanceKey::rotation);
    m_outletRotation->setValue(static_cast<int>(std::lround(rotation.value_or(0) * rotationSliderScale)));
    // Compared by their encoded text rather than pixel by pixel; one differing button empties the
    // well, though the buttons keep their images.
    const auto& firstImage = buttons.front()->imageBase64();
    const bool sameImage = std::all_of(buttons.begin(), buttons.end(),
        [&firstImage](const auto& button) { return button->imageBase64() == firstImage; });
    m_outletImage->setImage(sameImage ? buttons.front()->backgroundImage() : std::nullopt);
    m_outletBackgroundColor->setColor(
        commonValueAs<QColor>(buttons, AppearanceKey::backgroundColor).value_or(QColor(Qt::lightGray)));
    m_outletBorderColor->setColor(
        commonValueAs<QColor>(buttons, AppearanceKey::strokeColor).value_or(QColor(Qt::black)));
    m_outletTextColor->setColor(commonValueAs<QColor>(buttons, AppearanceKey::nameColor).value_or(QColor(Qt::black)));
    // The pop-up lists the board's variables for a selection of several too, showing the one they share.
    const auto variable
        = commonValueAs<std::shared_ptr<HighlightVariableColor>>(buttons, AppearanceKey::backgroundColorVariable);
    // Both the optional and the pointer in it are tested, since an optional can hold a null
    // pointer. Only a shared variable takes over the well; otherwise it keeps its colour and the
    // pop-up goes to its first entry.
    if (variable && *variable)
        showBackgroundVariable(*variable);
    reloadColourVariableMenu(variable.value_or(nullptr));
    m_updating = updating;
}

void InspectorAppearanceViewController::removeMultipleAlignment()
{
    // findData gives -1 when the entry is absent, and then nothing is removed. The data looked for
    // is -1 too, but that is the entry's tag and not a row.
    const int index = m_outletAlignment->findData(multipleAlignmentEntry);
    if (index >= 0)
        m_outletAlignment->removeItem(index);
}

// --- committed edits

void InspectorAppearanceViewController::commitBool(QCheckBox* box, AppearanceKey key)
{
    const bool on = isOn(box);
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsBool(selected, key, on);
}

void InspectorAppearanceViewController::displayNameClicked()
{
    commitBool(m_outletDisplayName, AppearanceKey::displayName);
}

void InspectorAppearanceViewController::displayBorderClicked()
{
    commitBool(m_outletDisplayBorder, AppearanceKey::displayStroke);
}

void InspectorAppearanceViewController::displayHotkeyClicked()
{
    commitBool(m_outletDisplayHotkey, AppearanceKey::displayHotkey);
}

void InspectorAppearanceViewController::lockPositionClicked()
{
    commitBool(m_outletLockPosition, AppearanceKey::lockPosition);
}

void InspectorAppearanceViewController::textDecorationClicked(int segment)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    QAbstractButton* clicked = m_outletTextDecoration->button(segment);
    if (!board || selected.empty() || !clicked || segment < 0 || segment > 3)
        return;
    // Adds the segment to the bold key, which needs the four decoration keys to be consecutive in
    // the order of the segments: segment 2 gives bold + 2, underline.
    const auto key = static_cast<AppearanceKey>(static_cast<int>(AppearanceKey::textDecorationBold) + segment);
    board->setButtonsBool(selected, key, clicked->isChecked());
}

void InspectorAppearanceViewController::alignmentChosen(int index)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    const auto alignment = textContextAlignment(m_outletAlignment->itemData(index).toInt());
    if (!board || selected.empty() || !alignment)
        return;
    board->setButtonsValue(selected, AppearanceKey::alignment, *alignment);
    // Buttons that differed now share an alignment, and the refresh takes the entry for several
    // values away again.
    update();
}

void InspectorAppearanceViewController::commitColor(AppearanceKey key, const QColor& color)
{
    // Drops colours that a refresh puts in the wells; without this, showing a selection could
    // write the shown colour, even the neutral one for differing buttons, into the buttons.
    if (m_updating)
        return;
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsValue(selected, key, color);
}

void InspectorAppearanceViewController::backgroundColorChosen(const QColor& color)
{
    // Needed besides the same test in commitColor, which would return only from there and let a
    // refresh start another one below.
    if (m_updating)
        return;
    commitColor(AppearanceKey::backgroundColor, color);
    // The colour replaces the buttons' variable.
    update();
}

void InspectorAppearanceViewController::borderColorChosen(const QColor& color)
{
    commitColor(AppearanceKey::strokeColor, color);
}

void InspectorAppearanceViewController::textColorChosen(const QColor& color)
{
    commitColor(AppearanceKey::nameColor, color);
}

void InspectorAppearanceViewController::imageChosen()
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty())
        return;
    // An empty well is passed on as well and means no image, which is how the remove button works.
    board->setButtonsOptionalImage(selected, m_outletImage->image());
}

// Stores nothing itself: the buttons change in imageFileChosen, which runs when the well announces
// its picture.
void InspectorAppearanceViewController::chooseImageFile(const QString& path)
{
    m_outletImage->choosePicture(path);
}

void InspectorAppearanceViewController::imageFileChosen()
{
    // The well has read and checked the file; one that gave no picture was told and leaves the buttons as they
    // were, so the well shows their image again.
    if (!m_outletImage->image()) {
        update();
        return;
    }
    imageChosen();
}

void InspectorAppearanceViewController::mirrorImage(int segment)
{
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty() || segment < 0 || segment > 1)
        return;
    // Buttons without an image are left out because the loop below dereferences backgroundImage().
    Highlightscheme::ButtonList withImage;
    for (const auto& button : selected) {
        if (button->backgroundImage())
            withImage.push_back(button);
    }
    // Returning here, before a group is opened, avoids an empty undo step.
    if (withImage.empty())
        return;
    UndoManager* undo = board->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // Each button flips its own picture and so needs its own call; the group around the loop joins
    // them. With three buttons selected and two with pictures, two calls make one undo step.
    // Segment 0 flips horizontally, 1 vertically.
    for (const auto& button : withImage)
        board->setButtonsValue({ button }, AppearanceKey::backgroundImage,
            flipped(*button->backgroundImage(), segment == 0, segment == 1));
    if (undo) {
        undo->setActionName(localized("flip image", "Flip image"));
        undo->endUndoGrouping();
    }
    if (selected.size() == 1)
        m_outletImage->setImage(selected.front()->backgroundImage());
}

// The move methods take no list: they work on the board's own selection, so an empty one is ruled
// out first. The cases follow the order of the segments, from back to front.
void InspectorAppearanceViewController::orderButtons(int segment)
{
    auto board = scheme();
    if (!board || selectedButtons().empty())
        return;
    const QString actionName = QStringLiteral("change stack order");
    switch (segment) {
    case 0:
        board->moveSelectedButtonToBottom(actionName);
        break;
    case 1:
        board->moveSelectedButtonDown(actionName);
        break;
    case 2:
        board->moveSelectedButtonUp(actionName);
        break;
    case 3:
        board->moveSelectedButtonToTop(actionName);
        break;
    default:
        break;
    }
}

// --- live edits

void InspectorAppearanceViewController::numberEdited(NumberField field)
{
    auto board = scheme();
    if (!board || m_updating)
        return;
    // The first keystroke fixes the buttons for the whole edit and saves their old values; later
    // keystrokes skip this, or a half-typed size would become the old value. One old rect covers
    // width, height and both positions.
    if (!m_editingField) {
        m_editButtons = selectedButtons();
        if (m_editButtons.empty())
            return;
        m_editingField = field;
        for (const auto& button : m_editButtons) {
            if (field == NumberField::fontSize)
                button->setOldNameSize(button->nameSize());
            else
                button->setOldRect(button->rect());
        }
    }
    // Typing 120 into the width of a button 80 wide sets 1, then 12, then 120, while the old rect
    // still holds 80.
    const auto value = numberValue(fieldOf(field));
    // Half-typed text changes nothing yet; a size must stay positive.
    if (!value || (*value <= 0 && field != NumberField::x && field != NumberField::y))
        return;
    // The values go straight to the buttons as a preview; the board's setter is called once, in
    // numberEditingFinished. Each button keeps its other dimension, so a shared width leaves
    // differing heights alone.
    for (const auto& button : m_editButtons) {
        switch (field) {
        case NumberField::width:
            button->setSize(QSizeF(*value, button->size().height()));
            break;
        case NumberField::height:
            button->setSize(QSizeF(button->size().width(), *value));
            break;
        case NumberField::x:
            button->setPosition(QPointF(*value, button->position().y()));
            break;
        case NumberField::y:
            button->setPosition(QPointF(button->position().x(), *value));
            break;
        case NumberField::fontSize:
            // Font sizes are whole numbers: 12.4 gives 12 and 12.5 gives 13.
            button->setNameSize(static_cast<std::int32_t>(std::lround(*value)));
            break;
        }
    }
    board->incrementChangeCounter();
}

void InspectorAppearanceViewController::numberEditingFinished(NumberField field)
{
    // editingFinished also comes when a field is left untouched; no edit is open then, and nothing
    // is stored.
    if (m_editingField != field)
        return;
    // Closed first, so that the update() at the end neither enters this method again nor skips the
    // number fields, as it does while an edit is open.
    m_editingField.reset();
    const Highlightscheme::ButtonList buttons = std::move(m_editButtons);
    m_editButtons.clear();
    auto board = scheme();
    if (!board || buttons.empty())
        return;
    const auto value = numberValue(fieldOf(field));
    const bool valid = value && (*value > 0 || field == NumberField::x || field == NumberField::y);
    if (!valid) {
        // Nothing usable was typed: the buttons go back to where the editing began.
        for (const auto& button : buttons) {
            if (field == NumberField::fontSize && button->oldNameSize())
                button->setNameSize(*button->oldNameSize());
            else if (field != NumberField::fontSize && button->oldRect())
                button->setRect(*button->oldRect());
        }
        board->incrementChangeCounter();
    } else if (field == NumberField::fontSize) {
        board->setButtonsValue(buttons, AppearanceKey::nameSize, static_cast<std::int32_t>(std::lround(*value)));
    } else {
        // Indexed by the field's number less one, so width, height, x and y must be 1 to 4 in
        // NumberField; the font size was dealt with above.
        const AppearanceKey keys[]
            = { AppearanceKey::width, AppearanceKey::height, AppearanceKey::positionX, AppearanceKey::positionY };
        board->setButtonsCGFloat(buttons, keys[static_cast<int>(field) - 1], *value);
    }
    // The old values stay until the board has stored the new one, then go, so that none is left
    // over for a later edit.
    for (const auto& button : buttons) {
        button->setOldRect(std::nullopt);
        button->setOldNameSize(std::nullopt);
    }
    // Shows what was stored, not what was typed: a font size of 12.5 comes back as 13, and
    // unusable text gives way to the restored number.
    update();
}

void InspectorAppearanceViewController::rotationPressed()
{
    // The buttons are remembered at the press, so the drag and the release turn the same ones even
    // if the selection changes meanwhile.
    m_rotationButtons = selectedButtons();
    for (const auto& button : m_rotationButtons)
        button->setOldRotation(button->rotation());
}

void InspectorAppearanceViewController::rotationDragged(int value)
{
    auto board = scheme();
    if (!board || m_rotationButtons.empty())
        return;
    // Sets one absolute angle on each button, so differing angles become equal at the first
    // movement. The cached rect is dropped after each turn, or it could still describe the former
    // angle.
    for (const auto& button : m_rotationButtons) {
        button->setRotation(static_cast<double>(value) / rotationSliderScale);
        button->clearRectCache();
    }
    board->incrementChangeCounter();
}

void InspectorAppearanceViewController::rotationReleased()
{
    // Taking the list away closes the drag, and a release without a press finds it empty and
    // stores nothing.
    const Highlightscheme::ButtonList buttons = std::move(m_rotationButtons);
    m_rotationButtons.clear();
    auto board = scheme();
    if (!board || buttons.empty())
        return;
    // Stored from the slider's final value and not from the last drag call, since key moves do not
    // pass through rotationDragged.
    board->setButtonsCGFloat(
        buttons, AppearanceKey::rotation, static_cast<double>(m_outletRotation->value()) / rotationSliderScale);
    // Cleared after the board call, during which the buttons still hold their angles from before
    // the drag.
    for (const auto& button : buttons)
        button->setOldRotation(std::nullopt);
}
