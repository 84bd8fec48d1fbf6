#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

class QBoxLayout;
class QToolBar;
class QMouseEvent;

// The round "?" button of a window or sheet: pressing it counts the help action and opens the application's
// manual at the topic whose heading contains `anchor` (none or blanks: the manual where it was). The windows'
// layer installs what opens the manual; without it no button is made. Main thread only.
class HelpButton : public QPushButton {
    Q_OBJECT
public:
    explicit HelpButton(const QString& anchor = {}, QWidget* parent = nullptr);

    QString anchor() const { return m_anchor; }
    void setAnchor(const QString& anchor) { m_anchor = anchor; }
    // The raw value of the analytics source ("unspecified", "splash", "touchBar", "menu"); others count as
    // "unspecified".
    QString location() const { return m_location; }
    void setLocation(const QString& location) { m_location = location; }

    void openHelp();

    // Opens the application's manual at a topic (the topic may be blank).
    using Opener = std::function<void(const QString& anchor)>;
    static void installOpener(Opener opener);
    static bool hasOpener();

    // The two ways windows take their button, one line each: in a row of the window's layout (at `index`, -1 the
    // end), or kept in the window's bottom left corner over its content. Null without an installed opener.
    static HelpButton* addTo(QBoxLayout* row, const QString& anchor, int index = -1);
    static HelpButton* placeInCorner(QWidget* window, const QString& anchor);
    // At the right end of a window's toolbar.
    static HelpButton* addToToolbar(QToolBar* toolbar, const QString& anchor);

protected:
    // Acts on press, as the platform's help buttons do.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_anchor;
    QString m_location = QStringLiteral("unspecified");
};
