#pragma once

#include <QAction>
#include <QIcon>

// A toolbar toggle: a checkable action whose state is on or off and whose picture follows it. Without a picture
// for a state it shows a drawn switch.
class NSToolbarItemToggle : public QAction {
    Q_OBJECT
public:
    explicit NSToolbarItemToggle(const QString& text, QObject* parent = nullptr);

    const QIcon& onImage() const { return m_onImage; }
    void setOnImage(const QIcon& image) { m_onImage = image; }
    const QIcon& offImage() const { return m_offImage; }
    void setOffImage(const QIcon& image) { m_offImage = image; }
    bool state() const { return isChecked(); }
    void setState(bool on) { setChecked(on); }

    // Shows the picture of the current state.
    void updateImage();

    // The drawn switch of a state.
    static QIcon toggleImage(bool on);

private:
    QIcon m_onImage;
    QIcon m_offImage;
};
