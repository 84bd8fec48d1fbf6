#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>

class HighlightButton;
class Highlightscheme;
class QAction;
class QMenu;
class QPainter;

// Shows the buttons of one tagging board wherever it is used to tag. The view grows to the right and downwards
// beyond its parent (a scroll area's viewport) so that every button fits with a margin, and repaints only the
// buttons whose dirty rectangle meets the area being redrawn. A button whose name holds variables ("[name]")
// offers a context menu to change what the variables show.
//
// Contract (main thread only):
// - The view owns the shown board: replacing it with another board or with none disposes the old one, so a
//   board is never shown by two views at once. Setting the same board again keeps it.
// - Setting a board sizes the view but does not repaint; callers ask for that (highlightschemeDidChange).
class HighlightschemeDrawView : public QWidget {
    Q_OBJECT
public:
    // Keys of a variable menu item's data (a QVariantMap): the variable, and the replacement it offers.
    static constexpr const char* customStringKey = "customString";
    static constexpr const char* customString2Key = "customString2";

    explicit HighlightschemeDrawView(QWidget* parent = nullptr);
    ~HighlightschemeDrawView() override;

    const std::shared_ptr<Highlightscheme>& highlightscheme() const { return m_highlightscheme; }
    virtual void setHighlightscheme(std::shared_ptr<Highlightscheme> scheme);
    // Repaints the whole view.
    virtual void highlightschemeDidChange();
    // At least the parent's size, and large enough for every button's dirty rectangle.
    virtual void updateFrameSize();

    // The area a button covers when painted: its rotated bounding box grown by 10 points on every side. Cached
    // on the button until its geometry or rotation changes.
    static QRectF dirtyRect(HighlightButton& button);
    // Repaints the button's dirty rectangle (and whatever else lies there).
    void setNeedsDisplay(HighlightButton& button);

    // Gives the variable `name` of the board the replacement `newName` and remembers it in the settings for every
    // board; an empty new name, or a name the board lacks, changes nothing.
    virtual void renameVariable(const QString& name, const QString& newName);

    // The variable menu for a point of the view, or null where no button with variables lies (caller owns it).
    QMenu* menuForPoint(const QPointF& point);

    // The menu action of a variable item: the offered replacement at once, else the new name asked for.
    virtual void changeVariable(QAction* sender);

protected:
    // Paints one button; the base paints it as the editor's painter does, not highlighted, opaque.
    virtual void drawButton(HighlightButton& button, QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchParent();

    std::shared_ptr<Highlightscheme> m_highlightscheme;
    int m_buttonStateToken = 0;
    QPointer<QWidget> m_watchedParent;
};
