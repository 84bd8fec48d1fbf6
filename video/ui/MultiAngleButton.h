#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>

#include <functional>
#include <optional>

class AngleLayout;

// One angle dot over the video: a small round button whose `popupText` shows in the shared popover while the
// pointer rests on it (only while its window is active). Hosts set the text and the tag (the layout's index).
class MultiAngleButton : public QPushButton {
    Q_OBJECT
public:
    MultiAngleButton(const QIcon& image, std::function<void(MultiAngleButton&)> action, QWidget* parent = nullptr);

    // A ring, and for the layout in use a ring round a filled circle; white unless the layout has a colour.
    static QIcon dotImage(bool current, const std::optional<QColor>& tint);
    // The dot of `layout`, the layout at `index` of its list (the dot's tag), added to the row of `parent`;
    // `action` gets the tag when it is clicked.
    static MultiAngleButton* addDot(
        const AngleLayout& layout, int index, bool current, std::function<void(int tag)> action, QWidget* parent);

    std::optional<QString> popupText;
    int tag = 0;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
