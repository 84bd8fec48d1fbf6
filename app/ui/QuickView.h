#pragma once

#include "app/ui/QuickViewWindowController.h"
#include "playlist/ui/PlaylistQuickView.h"

#include <QObject>
#include <QPointer>

// The holder of the one quick-view window of the process: made on first use, its window built at once so that
// the first preview does not wait for it, and kept until the application ends. It renders title slides for the
// window at full size. Main thread only.
class QuickView : public QObject, public PlaylistQuickView {
    Q_OBJECT
public:
    static QuickView& shared();
    // Makes Space on a playlist row preview through the shared holder.
    static void install();

    QuickViewWindowController* windowController() const { return m_windowController; }

    void play(const std::shared_ptr<PlaylistHighlight>& item) override;
    void showImage(const QImage& image) override;
    // The slide rendered at 1920 x 1080 (never the outline's thumbnail) and shown still.
    void showTitleSlide(const std::shared_ptr<PlaylistHighlight>& item) override;

private:
    explicit QuickView(QObject* parent);

    QPointer<QuickViewWindowController> m_windowController;
};
