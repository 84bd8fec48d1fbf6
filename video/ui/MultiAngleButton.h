#pragma once

#include <QIcon>
#include <QPushButton>

#include <functional>
#include <optional>

// One angle dot over the video: a small round button whose `popupText` shows in the shared popover while the
// pointer rests on it (only while its window is active). Hosts set the text and the tag (the layout's index).
class MultiAngleButton : public QPushButton {
    Q_OBJECT
public:
    MultiAngleButton(const QIcon& image, std::function<void(MultiAngleButton&)> action, QWidget* parent = nullptr);

    std::optional<QString> popupText;
    int tag = 0;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
