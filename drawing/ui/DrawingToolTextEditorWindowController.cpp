/*
 * Builds the floating editor window around the content view and passes the choices made in its bar
 * on to the drawing. A call of edit loads one drawing into the content and the controls, then
 * shows the window on the next turn of the event loop. Alignment and font choices each change the
 * drawing, store the new default, restyle the editor and tell both the changed callback and the
 * options strip. Colour takes another path: the well sets the shared panel, and the callback that
 * the content installed there colours the drawing.
 */
#include "drawing/ui/DrawingToolTextEditorWindowController.h"

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/DrawingToolTextEditorViewController.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"
#include "widgets/FontFamilyPopUp.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

DrawingToolTextEditorWindowController::DrawingToolTextEditorWindowController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_content(new DrawingToolTextEditorViewController(this))
    , m_alignment(new QButtonGroup(this))
    , m_fonts(new FontFamilyPopUp(this))
    , m_colorWell(new ColorWell(Qt::black, this))
{
    setObjectName(QStringLiteral("DrawingToolTextEditorWindowController"));
    setWindowTitle(localized("Text", "text drawing editor window title"));
    m_fonts->setObjectName(QStringLiteral("fonts"));
    m_colorWell->setObjectName(QStringLiteral("colorWell"));
    m_colorWell->setToolTip(localized("Text colour", "text drawing editor tool tip"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_fonts, 1);
    // Words, as in the options strip: the arrow characters are in none of the fonts a Debian desktop installs.
    const std::pair<const char*, QString> segments[] = { { "left", localized("Left", "drawing options segment") },
        { "center", localized("Centre", "drawing options segment") },
        { "right", localized("Right", "drawing options segment") } };
    // The index becomes the button's id: 0 left, 1 centre, 2 right. The tool tips below, edit and
    // alignmentChosen rely on the same numbers, so a new order must be made in all of them.
    for (int index = 0; index < 3; ++index) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("alignment-%1").arg(QLatin1String(segments[index].first)));
        button->setText(segments[index].second);
        button->setCheckable(true);
        m_alignment->addButton(button, index);
        bar->addWidget(button);
    }
    m_alignment->button(0)->setToolTip(localized("Align left", "text drawing editor tool tip"));
    m_alignment->button(1)->setToolTip(localized("Centre", "text drawing editor tool tip"));
    m_alignment->button(2)->setToolTip(localized("Align right", "text drawing editor tool tip"));
    // Checking one button unchecks the others, so edit only has to check the right one.
    m_alignment->setExclusive(true);
    bar->addWidget(m_colorWell);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_content, 1);
    resize(360, 180);

    // Choices are ignored while edit is filling in the controls, or loading a drawing could store
    // its formatting as the new default.
    connect(m_alignment, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_loading)
            alignmentChosen(id);
    });
    connect(m_fonts, &QComboBox::activated, this, [this] {
        if (!m_loading)
            fontSelected(m_fonts->chosenFamily());
    });
    // The well drives the shared panel, whose callback (set by the content) colours the drawing.
    connect(m_colorWell, &ColorWell::colorChanged, this, [this](const QColor& color) {
        // The content must claim the panel before the colour is set. In the other order the colour
        // would go to the panel's previous user, and showColor would then put the drawing's old
        // colour back.
        m_content->showColor();
        QorlColorPanel::shared().setColor(color);
    });
}

// The object must not be null, since its alignment, font and colour are read directly. Calling
// this again with another drawing switches the window over to it.
void DrawingToolTextEditorWindowController::edit(const std::shared_ptr<DrawingObjectText>& object)
{
    m_content->setDrawingObject(object);
    // Needs the drawing set just before, because reloadText reads it from the content.
    m_content->reloadText();
    m_loading = true;
    // The reverse of the mapping in alignmentChosen: a right-aligned text gives 2, which checks
    // the third button.
    const int segment = object->alignment() == DrawingObjectTextAlignment::center ? 1
        : object->alignment() == DrawingObjectTextAlignment::right                ? 2
                                                                                  : 0;
    m_alignment->button(segment)->setChecked(true);
    m_fonts->showFamily(object->fontFamilyName(), DrawingObject::drawingFont(object->fontFamilyName(), 12));
    m_colorWell->setColor(object->color);
    m_loading = false;
    // Showing waits until the events now being handled are done, so a click that opened the editor
    // cannot take the focus back afterwards. With this window as context, the call is dropped if
    // the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        show();
        raise();
        activateWindow();
        m_content->textField()->setFocus();
    });
}

void DrawingToolTextEditorWindowController::alignmentChosen(int segment)
{
    // The content holds the drawing weakly, so it may be gone while the window is still open; the
    // choice then changes neither a drawing nor the default.
    const auto object = m_content->drawingObject();
    if (!object)
        return;
    const DrawingObjectTextAlignment alignment = segment == 1 ? DrawingObjectTextAlignment::center
        : segment == 2                                        ? DrawingObjectTextAlignment::right
                                                              : DrawingObjectTextAlignment::left;
    object->setAlignment(alignment);
    // Stored as the raw value of the enum, not as the segment number.
    Preferences::set(
        QString::fromLatin1(PreferenceIdentifier::DrawingTool::Text::DrawingToolTextAlignmentV2), rawValue(alignment));
    // Follows setAlignment because it reads the alignment back from the drawing.
    m_content->applyFormatting();
    if (m_content->changed)
        m_content->changed();
    // The options strip shows the text's new formatting.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::drawingToolSubToolbarUpdateToolbar), object.get());
}

void DrawingToolTextEditorWindowController::fontSelected(const QString& family)
{
    const auto object = m_content->drawingObject();
    // An empty family is no choice: the drawing and the stored default keep the font they have.
    if (!object || family.isEmpty())
        return;
    object->setFontFamilyName(family);
    // Another font gives the same characters another width and height, so the box is fitted again
    // before anyone redraws it. The alignment path has no such step.
    object->updateFrame();
    Preferences::set(
        QString::fromLatin1(PreferenceIdentifier::DrawingTool::Text::DrawingToolTextFontFamilyNameV2), family);
    m_content->applyFormatting();
    if (m_content->changed)
        m_content->changed();
    // The options strip shows the text's new formatting.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::drawingToolSubToolbarUpdateToolbar), object.get());
}

void DrawingToolTextEditorWindowController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation. Only the
    // gain claims the panel, which another part may have taken in the meantime.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_content->showColor();
}

void DrawingToolTextEditorWindowController::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window; the text stays as typed.
    if (event->key() == Qt::Key_Escape) {
        // Closing hides the content as well, and its hideEvent gives up the colour panel. Nothing
        // has to be saved here, as each edit has already reached the drawing.
        close();
        return;
    }
    // Other keys keep the default handling of QWidget.
    QWidget::keyPressEvent(event);
}
