/*
 * Keeps a plain text editor and a text drawing in step. Typing runs from textChanged through
 * takeText into the drawing and on to the changed callback, while reloadText and applyFormatting
 * write the other way with m_loading set, so that their writes are not taken for typing. Colour
 * comes through the shared panel, which showColor claims for this view and which hiding or
 * destruction gives up. The drawing is locked afresh in each method, because it may vanish between
 * two calls.
 */
#include "drawing/ui/DrawingToolTextEditorViewController.h"

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/QorlColorPanel.h"

#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

DrawingToolTextEditorViewController::DrawingToolTextEditorViewController(QWidget* parent)
    : QWidget(parent)
    , m_textField(new QTextEdit(this))
{
    setObjectName(QStringLiteral("DrawingToolTextEditorViewController"));
    m_textField->setObjectName(QStringLiteral("textField"));
    // Pasted text loses its own styling, so toPlainText holds all there is to keep and the look
    // comes from the drawing alone.
    m_textField->setAcceptRichText(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textField);
    // textChanged also fires when code sets the text, hence the m_loading test.
    connect(m_textField, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            takeText();
    });
}

DrawingToolTextEditorViewController::~DrawingToolTextEditorViewController()
{
    // The panel is shared: it is cleared only while this view is still its target, or the claim of
    // another user would be wiped out.
    QorlColorPanel& panel = QorlColorPanel::shared();
    if (panel.target() == this) {
        panel.setTarget(nullptr);
        panel.setCallback({});
    }
}

void DrawingToolTextEditorViewController::reloadText()
{
    if (const auto object = drawingObject()) {
        // Without the flag, setPlainText would run takeText and report a change that nobody made.
        m_loading = true;
        m_textField->setPlainText(object->text());
        // A new text's placeholder is selected, so that typing replaces it.
        if (object->text() == DrawingObjectText::placeholder())
            m_textField->selectAll();
        else
            m_textField->moveCursor(QTextCursor::End);
        m_loading = false;
        showColor();
    } else {
        QorlColorPanel::shared().setTarget(nullptr);
        QorlColorPanel::shared().setCallback({});
    }
    // Called after the loading block, not inside it: m_loading is a plain bool, not a counter, and
    // applyFormatting leaves it false.
    applyFormatting();
}

void DrawingToolTextEditorViewController::showColor()
{
    QorlColorPanel& panel = QorlColorPanel::shared();
    // The old target and callback go first, so that putting in this drawing's colour cannot reach
    // whoever held the panel before.
    panel.setTarget(nullptr);
    panel.setCallback({});
    const auto object = drawingObject();
    if (!object)
        return;
    panel.setShowsAlpha(true);
    panel.showColor(object->color);
    panel.setTarget(this);
    // The panel may keep the callback longer than this view lives; the QPointer turns null on
    // deletion and the pick is then ignored.
    QPointer<DrawingToolTextEditorViewController> self(this);
    panel.setCallback([self](const QColor& color) {
        if (self)
            self->colorPanelChanged(color);
    });
}

void DrawingToolTextEditorViewController::colorPanelChanged(const QColor& picked)
{
    if (const auto object = drawingObject()) {
        QColor color = picked;
        // Made opaque before the comparison, so a pick that differs from an opaque drawing colour
        // in alpha alone does not update the layers.
        color.setAlphaF(1);
        if (color != object->color && !object->isInitializing) {
            object->color = color;
            object->updateLayers(true);
        }
        notifyChanged();
    }
    applyFormatting();
}

void DrawingToolTextEditorViewController::applyFormatting()
{
    m_loading = true;
    // Font and colour apply to the selection, so everything is selected for a moment. Without
    // putting the user's cursor back, the next key typed would replace the whole text.
    const QTextCursor keep = m_textField->textCursor();
    m_textField->selectAll();
    if (const auto object = drawingObject()) {
        const Qt::Alignment alignment = object->alignment() == DrawingObjectTextAlignment::center ? Qt::AlignHCenter
            : object->alignment() == DrawingObjectTextAlignment::right                            ? Qt::AlignRight
                                                                                                  : Qt::AlignLeft;
        m_textField->setAlignment(alignment);
        m_textField->setCurrentFont(DrawingObject::drawingFont(object->fontFamilyName(), 12));
        m_textField->setTextColor(object->color);
    } else {
        m_textField->setCurrentFont(QFont());
        m_textField->setTextColor(palette().color(QPalette::Text));
    }
    m_textField->setTextCursor(keep);
    m_loading = false;
}

void DrawingToolTextEditorViewController::takeText()
{
    if (const auto object = drawingObject()) {
        const QString text = m_textField->toPlainText();
        // The box is fitted again only when the characters really differ; the listener is told
        // either way.
        if (text != object->text()) {
            object->setText(text);
            object->updateFrame();
        }
    }
    notifyChanged();
}

void DrawingToolTextEditorViewController::notifyChanged()
{
    // Calling an empty std::function would throw.
    if (changed)
        changed();
}

void DrawingToolTextEditorViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    QorlColorPanel& panel = QorlColorPanel::shared();
    if (panel.target() == this) {
        panel.setTarget(nullptr);
        panel.setCallback({});
    }
}
