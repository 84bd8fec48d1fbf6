#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

class QLabel;
class QVBoxLayout;

// One pane of the project window: a container that shows the view its feature hands it and, until then, an
// empty view with the pane's name. The feature owns nothing of the layout around the pane; it only calls
// setContent. Main thread only.
class PaneContainer : public QorlViewController {
    Q_OBJECT
public:
    // `identifier` becomes the objectName by which the pane is found; `title` is shown while it is empty.
    PaneContainer(const QString& identifier, const QString& title, QWidget* parent = nullptr);
    ~PaneContainer() override;

    // Takes ownership of `content` and shows it filling the pane; the previous content is deleted. Null empties
    // the pane, which shows its name again.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QString title() const { return m_title; }

signals:
    void contentChanged(QWidget* content);

private:
    QString m_title;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_placeholder = nullptr;
    QPointer<QWidget> m_content;
};
