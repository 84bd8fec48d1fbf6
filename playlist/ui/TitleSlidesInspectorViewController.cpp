/*
 * Edits the style of the title-slide layout on the canvas, found through the splitter that holds
 * the panes: menu at 0, canvas at 1. Loading copies the style into the controls. A change runs the
 * other way: its handler looks the canvas up again, writes one field of the shared configuration
 * and ends in editDone, which redraws and saves. Pictures arrive through the notification centre
 * instead of a Qt signal. Without a canvas, layout or configuration no style is written. The
 * buttons, the pages and the Element values share one order, which ties a click to its page.
 */
#include "playlist/ui/TitleSlidesInspectorViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/TitleSlideTextLayer.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/Appearance.h"
#include "services/CoreDataController.h"
#include "widgets/ColorWell.h"
#include "widgets/FontFamilyPopUp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Upper end of the margin pop-ups; a stored margin above it matches no entry in load and leaves
// its pop-up without a selection.
constexpr int titleSlideInspectorLargestMargin = 30;

// The stored size classes and logo corners by the tags of their pop-ups (1 first).
const std::array<const char*, 3> titleSlideInspectorSizes { "small", "medium", "large" };
// The order is tied to the tags buildControls gives the entries: tag 3 is "bottomLeft" here, at
// index 2. Moving an entry in one place only would store a different corner from the one chosen.
const std::array<const char*, 4> titleSlideInspectorCorners { "topLeft", "topRight", "bottomLeft", "bottomRight" };

// Entries run from 0% to 30%, so an entry's index equals its percentage. They carry no tag: load
// finds them by their text and marginValue reads the text back, so the format here and in load
// must stay the same.
QComboBox* titleSlideInspectorMarginPopUp(const QString& name)
{
    auto* popUp = new QComboBox;
    popUp->setObjectName(name);
    for (int percent = 0; percent <= titleSlideInspectorLargestMargin; ++percent)
        popUp->addItem(QString::number(percent) + QLatin1Char('%'));
    return popUp;
}

void titleSlideInspectorSelectTag(QComboBox& popUp, int tag)
{
    popUp.setCurrentIndex(popUp.findData(tag));
}

// A leading number as the platform's string float value reads it: white space skipped, 0 when there is none.
float titleSlideInspectorLeadingNumber(const QString& text)
{
    // Takes the longest numeric prefix and drops the rest: "12.5abc" stops at index 4 and gives
    // 12.5, "-.5" gives -0.5. Exponents are not read, so "1e3" gives 1.
    const QString trimmed = text.trimmed();
    int end = 0;
    bool digits = false;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit()) {
        ++end;
        digits = true;
    }
    if (end < trimmed.size() && trimmed[end] == QLatin1Char('.')) {
        ++end;
        while (end < trimmed.size() && trimmed[end].isDigit()) {
            ++end;
            digits = true;
        }
    }
    return digits ? trimmed.left(end).toFloat() : 0;
}

} // namespace

TitleSlidesInspectorViewController::TitleSlidesInspectorViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("TitleSlidesInspectorViewController"));
    // Comes before the observer is added, which compares the sender with the picture views made
    // here.
    buildControls();
    setPreferredContentSize(QSize(260, 500));
    QPointer<TitleSlidesInspectorViewController> self(this);
    m_pictureObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), nullptr,
        [self](const Notification& notification) {
            if (!self)
                return;
            // Only this pane's two picture views: another window's (the slide editor's) is none of its business.
            if (notification.object == self->m_backgroundImage)
                self->pictureChosen(self->m_backgroundImage);
            else if (notification.object == self->m_imageLogo)
                self->pictureChosen(self->m_imageLogo);
        });
}

TitleSlidesInspectorViewController::~TitleSlidesInspectorViewController()
{
    // The registration sits in the shared centre, not among this widget's children, so Qt's parent
    // ownership does not end it.
    NotificationCenter::defaultCenter().removeObserver(m_pictureObserver);
}

// Creates the controls first and connects their signals last. The widgets are made without a
// parent and get one from the layout or stack they are added to, which places them under this
// pane's ownership.
void TitleSlidesInspectorViewController::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const std::array<QString, 5> names { localized("Title", "title slide element"),
        localized("Subtitle", "title slide element"), localized("Text", "title slide element"),
        localized("Logo", "title slide element"), localized("Margins", "title slide element") };
    const std::array<const char*, 5> objectNames { "headerBtn", "header2Btn", "textBtn", "logoBtn", "marginsButton" };
    // The index is captured by value. It picks the Element, the page and the slot in m_buttons
    // together, so names, objectNames and the page calls below must keep the same order.
    for (int element = 0; element < 5; ++element) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(objectNames[size_t(element)]));
        button->setText(names[size_t(element)]);
        connect(button, &QToolButton::clicked, this, [this, element] { toggleElement(element); });
        buttons->addWidget(button);
        m_buttons[size_t(element)] = button;
    }
    layout->addLayout(buttons);

    // What the whole slide shares.
    auto* common = new QFormLayout;
    m_fontFamily = new FontFamilyPopUp;
    m_fontFamily->setObjectName(QStringLiteral("fontFamily"));
    common->addRow(localized("Font", "title slide inspector"), m_fontFamily);
    m_backgroundColor = new ColorWell(Qt::black);
    m_backgroundColor->setObjectName(QStringLiteral("backgroundColor"));
    common->addRow(localized("Background", "title slide inspector"), m_backgroundColor);
    m_backgroundImage = new ImageViewWithFinder;
    m_backgroundImage->setObjectName(QStringLiteral("backgroundImage"));
    m_backgroundImage->setMinimumSize(160, 90);
    common->addRow(localized("Picture", "title slide inspector background picture"), m_backgroundImage);
    layout->addLayout(common);

    // One page per element button.
    m_tabView = new QStackedWidget;
    m_tabView->setObjectName(QStringLiteral("tabView"));
    // Each call appends a page, so the order of the calls decides a page's index, which
    // toggleElement uses directly.
    const auto page = [this](const std::vector<std::pair<QString, QWidget*>>& rows) {
        auto* widget = new QWidget;
        auto* form = new QFormLayout(widget);
        for (const auto& [label, control] : rows)
            form->addRow(label, control);
        m_tabView->addWidget(widget);
    };
    m_headerColor = new ColorWell(Qt::white);
    m_headerColor->setObjectName(QStringLiteral("headerColor"));
    m_header2Color = new ColorWell(Qt::white);
    m_header2Color->setObjectName(QStringLiteral("header2Color"));
    m_textColor = new ColorWell(Qt::white);
    m_textColor->setObjectName(QStringLiteral("textColor"));
    m_textFontSize = new QComboBox;
    m_textFontSize->setObjectName(QStringLiteral("textFontSize"));
    // The numbers are tags, one more than the index in titleSlideInspectorSizes. taggedChosen
    // turns them back into the stored word, so the translated label never reaches the style.
    m_textFontSize->addItem(localized("Small", "title slide text size"), 1);
    m_textFontSize->addItem(localized("Medium", "title slide text size"), 2);
    m_textFontSize->addItem(localized("Large", "title slide text size"), 3);
    m_imageLogo = new ImageViewWithFinder;
    m_imageLogo->setObjectName(QStringLiteral("imageLogo"));
    m_imageLogo->setMinimumSize(90, 90);
    m_logoPosition = new QComboBox;
    m_logoPosition->setObjectName(QStringLiteral("logoPosition"));
    m_logoPosition->addItem(localized("Top left", "title slide logo corner"), 1);
    m_logoPosition->addItem(localized("Top right", "title slide logo corner"), 2);
    m_logoPosition->addItem(localized("Bottom left", "title slide logo corner"), 3);
    m_logoPosition->addItem(localized("Bottom right", "title slide logo corner"), 4);
    m_marginTop = titleSlideInspectorMarginPopUp(QStringLiteral("marginTop"));
    m_marginLeft = titleSlideInspectorMarginPopUp(QStringLiteral("marginLeft"));
    m_marginRight = titleSlideInspectorMarginPopUp(QStringLiteral("marginRight"));
    m_marginBottom = titleSlideInspectorMarginPopUp(QStringLiteral("marginBottom"));
    const QString colour = localized("Colour", "title slide inspector");
    // Title, subtitle, text, logo and margins, in the order of the Element values 0 to 4; the
    // image, 5, has no page.
    page({ { colour, m_headerColor } });
    page({ { colour, m_header2Color } });
    page({ { colour, m_textColor }, { localized("Size", "title slide text size"), m_textFontSize } });
    page({ { localized("Logo", "title slide element"), m_imageLogo },
        { localized("Corner", "title slide logo corner"), m_logoPosition } });
    page({ { localized("Top", "title slide margin"), m_marginTop },
        { localized("Left", "title slide margin"), m_marginLeft },
        { localized("Right", "title slide margin"), m_marginRight },
        { localized("Bottom", "title slide margin"), m_marginBottom } });
    layout->addWidget(m_tabView);
    layout->addStretch(1);

    // QComboBox emits activated for a user's choice, not for setCurrentIndex, so load can set the
    // pop-ups without starting an edit.
    connect(m_fontFamily, &QComboBox::activated, this, [this] { fontFamilyChosen(); });
    for (ColorWell* well : { m_backgroundColor, m_headerColor, m_header2Color, m_textColor })
        connect(well, &ColorWell::colorChanged, this, [this, well] { colorChosen(well); });
    for (QComboBox* popUp : { m_marginTop, m_marginLeft, m_marginRight, m_marginBottom })
        connect(popUp, &QComboBox::activated, this, [this, popUp] { marginChosen(popUp); });
    connect(m_textFontSize, &QComboBox::activated, this, [this] { textFontSizeChosen(); });
    connect(m_logoPosition, &QComboBox::activated, this, [this] { logoPositionChosen(); });
}

QToolButton* TitleSlidesInspectorViewController::elementButton(int element) const
{
    return element >= 0 && element < 5 ? m_buttons[size_t(element)] : nullptr;
}

// Looked up on each call rather than kept, so it follows the pane's current parent. The canvas has
// to be the splitter's pane 1; a different parent or pane type fails its cast and gives null,
// which callers check.
TitleSlidesMainView* TitleSlidesInspectorViewController::mainView() const
{
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    auto* canvas
        = split && split->count() > 1 ? qobject_cast<TitleSlidesMainViewController*>(split->widget(1)) : nullptr;
    return canvas ? canvas->mainView() : nullptr;
}

// Defaults stand in for an unset font or colour in the controls only; the style keeps its unset
// value.
void TitleSlidesInspectorViewController::load()
{
    TitleSlidesMainView* canvas = mainView();
    if (!canvas || !canvas->layout || !canvas->layout->config())
        return;
    const PlaylistTitleSlideConfiguration& style = *canvas->layout->config();
    // Raised only after the checks above, so an early return cannot leave it set and make the
    // handlers ignore later edits.
    m_loading = true;
    const QString font = style.font.isEmpty() ? QString::fromLatin1(PlaylistTitleSlideStyle::defaultFont) : style.font;
    m_fontFamily->showFamily(font, TitleSlideTextLayer::fontNamed(font, 12));
    m_backgroundColor->setColor(style.backgroundColor.value_or(QColor(Qt::black)));
    m_headerColor->setColor(style.titleColor.value_or(QColor(Qt::white)));
    m_header2Color->setColor(style.subtitleColor.value_or(QColor(Qt::white)));
    m_textColor->setColor(style.textColor.value_or(QColor(Qt::white)));
    m_backgroundImage->setImage(PlaylistTitleSlideStyle::backgroundPicture(style));
    m_imageLogo->setImage(PlaylistTitleSlideStyle::logoPicture(style));
    const auto corner = std::find(
        titleSlideInspectorCorners.begin(), titleSlideInspectorCorners.end(), style.logoPosition.toStdString());
    // "bottomLeft" sits at index 2 and selects tag 3; a word the table lacks selects tag 2, the
    // top right.
    titleSlideInspectorSelectTag(*m_logoPosition,
        corner == titleSlideInspectorCorners.end() ? 2 : int(corner - titleSlideInspectorCorners.begin()) + 1);
    for (const auto& [popUp, value] :
        { std::pair(m_marginTop, style.marginTop), std::pair(m_marginLeft, style.marginLeft),
            std::pair(m_marginRight, style.marginRight), std::pair(m_marginBottom, style.marginBottom) }) {
        // Decimals are cut, not rounded, to match an entry: 7.9 shows as 7%. A value with no
        // entry, such as 45, or one that is not finite clears the selection; the stored margin
        // stays as it is.
        const QString title
            = std::isfinite(value) ? QString::number(std::trunc(value), 'f', 0) + QLatin1Char('%') : QString();
        popUp->setCurrentIndex(popUp->findText(title));
    }
    const auto size
        = std::find(titleSlideInspectorSizes.begin(), titleSlideInspectorSizes.end(), style.textFontSize.toStdString());
    // As with the corner, an unknown word selects tag 2, here Medium.
    titleSlideInspectorSelectTag(
        *m_textFontSize, size == titleSlideInspectorSizes.end() ? 2 : int(size - titleSlideInspectorSizes.begin()) + 1);
    m_loading = false;
}

// The image (5) is turned away here because the stack has five pages, 0 to 4; selectElement does
// take it and leaves the page as it is.
void TitleSlidesInspectorViewController::toggleElement(int element)
{
    if (element < 0 || element >= m_tabView->count())
        return;
    m_tabView->setCurrentIndex(element);
    selectElement(element);
}

void TitleSlidesInspectorViewController::selectElement(int element)
{
    for (QToolButton* button : m_buttons)
        button->setPalette(QPalette());
    TitleSlidesMainView* canvas = mainView();
    // Has to precede showLayout below, which hands the flag to makeLayer; set later, the outline
    // would lag one redraw behind.
    if (canvas)
        canvas->showMargins = element == margins;
    if (QToolButton* chosen = element != image ? elementButton(element) : nullptr) {
        QPalette tinted = chosen->palette();
        tinted.setColor(QPalette::ButtonText, Appearance::shared().orange);
        chosen->setPalette(tinted);
    }
    load();
    if (canvas)
        canvas->showLayout();
}

// Last step of every edit handler. It also runs when no style could be written, as when there is
// no canvas; then no preset is found and the shared store, if there is one, is saved.
void TitleSlidesInspectorViewController::editDone()
{
    TitleSlidesMainView* canvas = mainView();
    if (canvas)
        canvas->showLayout();
    // The preset whose style this is writes it; the store saves once after the last edit of a burst.
    std::shared_ptr<PlaylistTitleSlidePreset> preset;
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    auto* menu = split && split->count() > 0 ? qobject_cast<TitleSlidesMenuViewController*>(split->widget(0)) : nullptr;
    if (menu && canvas && canvas->layout) {
        for (const auto& each : menu->titleSlides)
            if (each->configuration == canvas->layout->config())
                preset = each;
    }
    if (preset)
        preset->store();
    else if (const auto store = CoreDataController::shared())
        store->save();
}

void TitleSlidesInspectorViewController::fontFamilyChosen()
{
    if (m_loading)
        return;
    if (TitleSlidesMainView* canvas = mainView(); canvas && canvas->layout && canvas->layout->config())
        canvas->layout->config()->font = m_fontFamily->chosenFamily();
    editDone();
}

void TitleSlidesInspectorViewController::colorChosen(ColorWell* well)
{
    // Colours that load sets itself must not come back as edits: an unset colour would be stored
    // as its default black or white.
    if (m_loading || !well)
        return;
    TitleSlidesMainView* canvas = mainView();
    if (canvas && canvas->layout && canvas->layout->config()) {
        PlaylistTitleSlideConfiguration& style = *canvas->layout->config();
        if (well == m_backgroundColor)
            style.backgroundColor = well->color();
        else if (well == m_headerColor)
            style.titleColor = well->color();
        else if (well == m_header2Color)
            style.subtitleColor = well->color();
        else if (well == m_textColor)
            style.textColor = well->color();
    }
    editDone();
}

// Reached from the notification observer. The pictures go through PlaylistTitleSlideStyle in both
// directions, here by its setters and in load by backgroundPicture and logoPicture, instead of
// being assigned to a field.
void TitleSlidesInspectorViewController::pictureChosen(ImageViewWithFinder* view)
{
    if (!view)
        return;
    TitleSlidesMainView* canvas = mainView();
    if (canvas && canvas->layout && canvas->layout->config()) {
        if (view == m_backgroundImage)
            PlaylistTitleSlideStyle::setBackgroundImage(*canvas->layout->config(), view->image());
        else if (view == m_imageLogo)
            PlaylistTitleSlideStyle::setLogo(*canvas->layout->config(), view->image());
    }
    editDone();
}

float TitleSlidesInspectorViewController::marginValue(const QComboBox& popUp)
{
    // No selection, index -1, is what load leaves for a margin without an entry.
    QString title = popUp.currentIndex() < 0 ? QStringLiteral("7") : popUp.currentText();
    title.remove(QLatin1Char('%'));
    return titleSlideInspectorLeadingNumber(title);
}

// The value comes from the entry's text, so a choice replaces a stored fraction: 7.9, shown as 7%,
// becomes 7 once 7% is picked.
void TitleSlidesInspectorViewController::marginChosen(QComboBox* popUp)
{
    if (m_loading || !popUp)
        return;
    TitleSlidesMainView* canvas = mainView();
    if (canvas && canvas->layout && canvas->layout->config()) {
        PlaylistTitleSlideConfiguration& style = *canvas->layout->config();
        const float value = marginValue(*popUp);
        if (popUp == m_marginTop)
            style.marginTop = value;
        else if (popUp == m_marginLeft)
            style.marginLeft = value;
        else if (popUp == m_marginRight)
            style.marginRight = value;
        else if (popUp == m_marginBottom)
            style.marginBottom = value;
    }
    editDone();
}

// The array's length is deduced into count, so the tag check follows the table: 3 sizes or 4
// corners. The pointer to member lets one body write either string.
template <std::size_t count>
void TitleSlidesInspectorViewController::taggedChosen(const QComboBox& popUp,
    const std::array<const char*, count>& values, QString PlaylistTitleSlideConfiguration::*field)
{
    // With nothing selected the data is an invalid QVariant, which toInt reads as 0, and the check
    // below turns it away.
    const int tag = popUp.currentData().toInt();
    if (m_loading || tag < 1 || tag > int(count))
        return;
    if (TitleSlidesMainView* canvas = mainView(); canvas && canvas->layout && canvas->layout->config())
        (*canvas->layout->config()).*field = QString::fromLatin1(values[size_t(tag - 1)]);
    editDone();
}

void TitleSlidesInspectorViewController::textFontSizeChosen()
{
    taggedChosen(*m_textFontSize, titleSlideInspectorSizes, &PlaylistTitleSlideConfiguration::textFontSize);
}

// Tag 4 ends as "bottomRight", the word at index 3.
void TitleSlidesInspectorViewController::logoPositionChosen()
{
    taggedChosen(*m_logoPosition, titleSlideInspectorCorners, &PlaylistTitleSlideConfiguration::logoPosition);
}
