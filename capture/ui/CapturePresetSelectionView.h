#pragma once

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class CapturePresetSources;
class QLineEdit;

// The name of the capture preset shown: Return stores the typed name in the preset it was shown for, then
// selects that preset's row of the source outline again. Main thread only.
class CapturePresetSelectionView : public QWidget {
    Q_OBJECT
public:
    explicit CapturePresetSelectionView(QWidget* parent = nullptr);

    std::weak_ptr<CapturePresetSources> updateDelegate;
    std::optional<QUuid> uuid;
    QLineEdit* name = nullptr;

    void reset();

private:
    void commitName();
};
