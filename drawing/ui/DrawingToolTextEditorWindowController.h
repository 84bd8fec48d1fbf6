#pragma once

#include <QWidget>

#include <memory>

class ColorWell;
class DrawingObjectText;
class DrawingToolTextEditorViewController;
class FontFamilyPopUp;
class QButtonGroup;

// The small floating window in which a text drawing is edited: its text (the content view), a font menu of the
// installed families (and the drawing's own where this computer lacks it), left, centre and right alignment, and a
// colour well that drives the shared colour panel. The font and alignment chosen also become the text tool's
// defaults. Escape closes it and keeps the text; edits take effect on the drawing at once. Main thread only.
class DrawingToolTextEditorWindowController : public QWidget {
    Q_OBJECT
public:
    explicit DrawingToolTextEditorWindowController(QWidget* parent = nullptr);

    DrawingToolTextEditorViewController* contentViewController() const { return m_content; }
    QButtonGroup* alignment() const { return m_alignment; }
    FontFamilyPopUp* fonts() const { return m_fonts; }
    ColorWell* colorWell() const { return m_colorWell; }

    // Shows the drawing in the window, with its alignment and font chosen, and makes the window visible.
    void edit(const std::shared_ptr<DrawingObjectText>& object);
    // The segment chosen: 1 centre, 2 right, anything else left.
    void alignmentChosen(int segment);
    void fontSelected(const QString& family);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DrawingToolTextEditorViewController* m_content;
    QButtonGroup* m_alignment;
    FontFamilyPopUp* m_fonts;
    ColorWell* m_colorWell;
    bool m_loading = false;
};
