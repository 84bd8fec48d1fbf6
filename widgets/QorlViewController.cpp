/*
 * Turns Qt's polish, show and hide events into load, appear and disappear hooks, logging each one.
 * Loading happens once, guarded by a flag, and before the first appearance.
 */
#include "widgets/QorlViewController.h"

#include "services/Logging.h"
#include "services/VisualTesting.h"

#include <QEvent>

QorlViewController::QorlViewController(QWidget* parent)
    : QWidget(parent)
{
}

QorlViewController::~QorlViewController()
{
    // During destruction `metaObject()` answers for this base class, hence the name saved at load;
    // a controller that never loaded logs the base name.
    logInternal(m_loggedClassName.isEmpty() ? className() : m_loggedClassName, QStringLiteral("deinit"));
}

QString QorlViewController::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

void QorlViewController::setPreferredContentSize(const QSize& size)
{
    m_preferredContentSize = size;
    updateGeometry();
}

QSize QorlViewController::sizeHint() const
{
    return m_preferredContentSize.isValid() ? m_preferredContentSize : QWidget::sizeHint();
}

void QorlViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the hook, so a nested call from `viewDidLoad` returns at once.
    m_loaded = true;
    m_loggedClassName = className();
    logInternal(m_loggedClassName, QStringLiteral("viewDidLoad()"));
    viewDidLoad();
    // Comes after the hook, so a preset size replaces one the subclass chose there.
    if (const auto size = VisualTesting::shared().presetSize(m_loggedClassName))
        setPreferredContentSize(size->toSize());
}

bool QorlViewController::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        loadViewIfNeeded();
        break;
    case QEvent::Show:
        loadViewIfNeeded();
        logInternal(className(), QStringLiteral("viewDidAppear()"));
        viewDidAppear();
        break;
    case QEvent::Hide:
        logInternal(className(), QStringLiteral("viewDidDisappear()"));
        viewDidDisappear();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
