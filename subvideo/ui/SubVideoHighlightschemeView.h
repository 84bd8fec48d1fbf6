#pragma once

#include "scheme/ui/HighlightschemeDrawView.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class HighlightButton;
class QKeyEvent;
class SubVideoHighlight;
class SubVideoPanel;
class SubVideoView;

// The board of a sub-video window's tagging panel. A click presses the top-most button under the pointer, a key
// every button whose hot key it is; each press acts on the entry the window plays, at the offset inside it, and
// never makes a highlight. Highlight buttons are drawn faded: they do nothing here. Without a scheme, a window or
// an entry under the play head, clicks and keys do nothing. A dropped scheme file is handed to `onSchemeDropped`.
// Main thread only.
class SubVideoHighlightschemeView : public HighlightschemeDrawView {
    Q_OBJECT
public:
    static constexpr double highlightButtonOpacity = 0.4;
    static constexpr const char* schemeExtension = "Qorlhighlightscheme";

    explicit SubVideoHighlightschemeView(QWidget* parent = nullptr);
    ~SubVideoHighlightschemeView() override;

    void setSubVideoView(SubVideoView* view) { m_subVideoView = view; }
    SubVideoView* subVideoView() const { return m_subVideoView; }
    // Shown while no scheme is loaded.
    void setSplashView(QWidget* splash) { m_splashView = splash; }
    std::function<void(const QString& path)> onSchemeDropped;

    void highlightschemeDidChange() override;

    // The play head's offset inside the entry under it; none without an entry, or between entries.
    std::optional<double> currentTimeInHighlight() const;
    // Presses the top-most button at `point`; true when a button was pressed.
    bool pressButtonAt(const QPointF& point);
    // Presses every button whose hot key the event is; true when one was pressed.
    bool handleKeyDown(QKeyEvent& event);
    // The button's place, and the window's overlay texts of the entry.
    void redraw(HighlightButton& button);
    // The first dropped path's extension is a scheme's, in any letter case.
    static bool acceptsDraggedScheme(const QStringList& paths);

protected:
    void drawButton(HighlightButton& button, QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Panel;
    // The entry a press acts on and its offset; none (after saying why, where that is due) when nothing may be
    // tagged now.
    std::optional<std::pair<std::shared_ptr<SubVideoHighlight>, double>> pressTarget();

    QPointer<SubVideoView> m_subVideoView;
    QPointer<QWidget> m_splashView;
    std::shared_ptr<Panel> m_panel;
};
