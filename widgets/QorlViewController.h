#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// Base of the application's view controllers; in this code base the controller is its own view. It writes a
// log line with its class name when its view loads ("viewDidLoad()", before it is first shown), appears
// ("viewDidAppear()"), disappears ("viewDidDisappear()") and is destroyed ("deinit"). In visual-testing mode a
// preset size for its class becomes its preferred content size. Main thread only.
class QorlViewController : public QWidget {
    Q_OBJECT
public:
    explicit QorlViewController(QWidget* parent = nullptr);
    ~QorlViewController() override;

    // The size the view asks of its container (its sizeHint); invalid until set.
    QSize preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSize& size);
    QSize sizeHint() const override;

    bool isViewLoaded() const { return m_loaded; }
    // Loads the view now when it has not loaded yet (it loads by itself before it is first shown).
    void loadViewIfNeeded();

    QString className() const;

protected:
    virtual void viewDidLoad() { }
    virtual void viewDidAppear() { }
    virtual void viewDidDisappear() { }

    bool event(QEvent* event) override;

private:
    QSize m_preferredContentSize;
    QString m_loggedClassName; // the subclass's name, which the destructor can no longer ask for
    bool m_loaded = false;
};
