#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

// The area of a multi-project report's project list that takes project packages dropped from the file manager.
// A drag is taken when its first file ends in "Qorlproject" (any case); the drop hands on every file whose
// extension is exactly that.
class MultiProjectReportsMenuView : public QWidget {
    Q_OBJECT
public:
    explicit MultiProjectReportsMenuView(QWidget* parent = nullptr);

    static const QStringList& expectedExt();
    // Whether a drag of these files is taken.
    static bool acceptsDrag(const QMimeData* data);
    // The dropped project packages, in order; none when the drop holds no files.
    static std::optional<QStringList> droppedProjects(const QMimeData* data);

    std::function<void(const QStringList& paths)> projectsDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
