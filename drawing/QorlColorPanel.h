#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

// The one colour picker shared by the editors: whoever shows it sets itself as target and a callback, and a
// colour the analyst picks goes to that callback while the target lives. Editors clear both before they take
// the panel over, so a closed editor is never fed.
class QorlColorPanel {
public:
    static QorlColorPanel& shared();

    QObject* target() const { return m_target.data(); }
    void setTarget(QObject* target) { m_target = target; }
    const std::function<void(const QColor&)>& callback() const { return m_callback; }
    void setCallback(std::function<void(const QColor&)> callback) { m_callback = std::move(callback); }
    // The panel's colour and whether it offers an alpha value, as the next user wants it shown.
    QColor color() const { return m_color; }
    bool showsAlpha() const { return m_showsAlpha; }
    void setShowsAlpha(bool showsAlpha) { m_showsAlpha = showsAlpha; }

    // A colour picked: given in sRGB to the callback while the target lives; otherwise the callback is dropped.
    void setColor(const QColor& color);
    // Shows the colour without feeding the callback (a tool's stored colour coming into view).
    void showColor(const QColor& color);

    // The window that shows the panel, installed by the windows' layer: `show` puts it in front with the panel's
    // colour and alpha setting, `visible` tells whether it is up. Without one the panel is never visible.
    struct Window {
        std::function<void()> show;
        std::function<bool()> visible;
        std::function<void()> colorShown;
    };
    void setWindow(Window window) { m_window = std::move(window); }
    void orderFront();
    bool isVisible() const { return m_window.visible && m_window.visible(); }

private:
    QorlColorPanel() = default;

    QPointer<QObject> m_target;
    std::function<void(const QColor&)> m_callback;
    QColor m_color;
    bool m_showsAlpha = true;
    Window m_window;
};
