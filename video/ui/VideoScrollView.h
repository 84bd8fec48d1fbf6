#pragma once

#include <QPointer>
#include <QWidget>

// The scroll view around a player. It shows its content at actual size (magnification 1) and fills itself with
// it; wheel events go to the player beneath.
class VideoScrollView : public QWidget {
    Q_OBJECT
public:
    explicit VideoScrollView(QWidget* parent = nullptr);

    // The content, which the view resizes to its own size.
    QWidget* documentView() const { return m_documentView; }
    void setDocumentView(QWidget* view);

    double magnification() const { return 1; }
    double minMagnification() const { return 1; }
    double maxMagnification() const { return 1; }

signals:
    void magnificationChanged(double magnification);
    // The visible part of the content moved or changed size.
    void boundsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_documentView;
};
