#pragma once

#include <QColor>
#include <QLabel>

// One overlay text over a video (sub-video windows, the presentation screen, the running buttons over the
// full-screen video): padded text on a rounded background, with a shadow and an optional shield drawn before the
// text (an item marked important) in the text's colour. It never takes the mouse: clicks reach what lies below.
class OverlayTextField : public QLabel {
    Q_OBJECT
public:
    explicit OverlayTextField(QWidget* parent = nullptr);

    void setColors(const QColor& text, const QColor& background);
    const QColor& textColor() const { return m_text; }
    const QColor& backgroundColor() const { return m_background; }
    void setShowsIcon(bool shows);
    bool showsIcon() const { return m_showsIcon; }
    // In pixels.
    void setTextSize(double size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int padding() const;

    QColor m_text = Qt::white;
    QColor m_background = Qt::black;
    bool m_showsIcon = false;
};
