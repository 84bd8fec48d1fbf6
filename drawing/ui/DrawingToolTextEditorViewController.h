#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class DrawingObjectText;
class QTextEdit;

// The editing area of the text editor window: the edited text drawing's text in its font, alignment and colour.
// Every change of the text reaches the drawing at once (which fits it to its box again); while the window is active
// the shared colour panel edits the drawing's colour. The drawing is held weakly: once it is gone nothing is edited.
class DrawingToolTextEditorViewController : public QWidget {
    Q_OBJECT
public:
    explicit DrawingToolTextEditorViewController(QWidget* parent = nullptr);
    ~DrawingToolTextEditorViewController() override;

    std::shared_ptr<DrawingObjectText> drawingObject() const { return m_drawingObject.lock(); }
    void setDrawingObject(const std::shared_ptr<DrawingObjectText>& object) { m_drawingObject = object; }
    QTextEdit* textField() const { return m_textField; }
    // Called after every change of the drawing (its text, colour, font or alignment): the screens redraw it.
    std::function<void()> changed;

    // The text view shows the edited drawing's text (and its colour goes to the panel), or nothing.
    void reloadText();
    // The shared colour panel edits the drawing's colour from now on.
    void showColor();
    // Alignment, font and colour of the text view follow the drawing.
    void applyFormatting();
    // The view's whole text becomes the drawing's.
    void takeText();
    // The panel's colour picked for the drawing.
    void colorPanelChanged(const QColor& color);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void notifyChanged();

    std::weak_ptr<DrawingObjectText> m_drawingObject;
    QTextEdit* m_textField = nullptr;
    bool m_loading = false;
};
