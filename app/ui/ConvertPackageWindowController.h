#pragma once

#include "widgets/SkinnedWindowController.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a package conversion. It holds no conversion: the conversion writes its title, texts and
// progress and installs what its two buttons do. Each button runs the action installed when it is pressed (the
// conversion replaces Open once the result is there), then closes the window, also when no action is set.
class ConvertPackageWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit ConvertPackageWindowController(QObject* parent = nullptr);

    std::function<void()> cancelCallback;
    std::function<void()> openCallback;

    QPushButton* openBtn() const { return m_openBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QLabel* packageName() const { return m_packageName; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* conversionMessage() const { return m_conversionMessage; }
    QLabel* statusMessage() const { return m_statusMessage; }

    void openPressed();
    void cancelPressed();

private:
    QPushButton* m_openBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QLabel* m_packageName = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_conversionMessage = nullptr;
    QLabel* m_statusMessage = nullptr;
};
