#pragma once

#include "widgets/QorlViewController.h"

class TitleSlidesMainView;

// The canvas pane of the title-slide window.
class TitleSlidesMainViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit TitleSlidesMainViewController(QWidget* parent = nullptr);

    TitleSlidesMainView* mainView() const { return m_view; }

private:
    TitleSlidesMainView* m_view;
};
