#pragma once

#include "playlist/PlaylistTitleSlidePreset.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

class QTreeView;
class TitleSlidesMainView;
class TitleSlidesMenuModel;

// The left pane of the title-slide window: the presets with their layouts. A preset is renamed in place (an empty
// name is refused) and removed with Delete or Forward Delete after a question; the selected layout, or a
// preset's first, shows on the canvas pane beside it. Main thread only.
class TitleSlidesMenuViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit TitleSlidesMenuViewController(QWidget* parent = nullptr);
    ~TitleSlidesMenuViewController() override;

    PlaylistTitleSlidePreset::List titleSlides;
    QTreeView* outlineView() const { return m_outlineView; }
    TitleSlidesMenuModel* model() const { return m_model; }

    // Name order as the file manager shows it: case ignored, numbers by value; a preset without name stays put.
    static void sortTitleSlides(PlaylistTitleSlidePreset::List& presets);
    // Shows `titleSlides` anew (after the window added or imported a preset).
    void reloadData();

    // The canvas of the pane beside this one, when the window has it.
    TitleSlidesMainView* mainView() const;

    // A non-empty text names the preset; an empty one leaves the old name. Either way the store is asked to save.
    void rename(const std::shared_ptr<PlaylistTitleSlidePreset>& preset, const QString& text);
    void removePreset(const std::shared_ptr<PlaylistTitleSlidePreset>& preset);
    void selectFirstLayout();
    void showSelection();

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyDown(QKeyEvent& event);

    QTreeView* m_outlineView;
    TitleSlidesMenuModel* m_model;
};
