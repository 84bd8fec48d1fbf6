#pragma once

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class CaptureDeviceSelectionMenuViewController;
class CapturePresetSources;
class QLineEdit;

// The name of the capture preset shown: ending the edit (Return always, leaving the field after a change) stores
// the typed name in the preset it was shown for, then selects that preset's row of the source outline again. A
// preset that cannot be stored keeps its name, says so, and its row is left as it was. Main thread only.
class CapturePresetSelectionView : public QWidget {
    Q_OBJECT
public:
    explicit CapturePresetSelectionView(QWidget* parent = nullptr);

    std::weak_ptr<CapturePresetSources> updateDelegate;
    std::optional<QUuid> uuid;
    QLineEdit* name = nullptr;

    // Empties the form: no preset, no name.
    void clear();
    void save();
    // The source outline of the split view the form sits in (its first item), or none.
    CaptureDeviceSelectionMenuViewController* menuViewController() const;
};
