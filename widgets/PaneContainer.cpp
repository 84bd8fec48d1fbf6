#include "widgets/PaneContainer.h"

#include <QLabel>
#include <QVBoxLayout>

PaneContainer::PaneContainer(const QString& identifier, const QString& title, QWidget* parent)
    : QorlViewController(parent)
    , m_title(title)
    , m_layout(new QVBoxLayout(this))
    , m_placeholder(new QLabel(title, this))
{
    setObjectName(identifier);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_placeholder->setObjectName(identifier + QStringLiteral(".placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setEnabled(false); // drawn in the disabled text colour: a name, not a control
    m_layout->addWidget(m_placeholder);
    setMinimumSize(80, 60);
}

PaneContainer::~PaneContainer() = default;

void PaneContainer::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    if (QWidget* old = m_content.data()) {
        m_layout->removeWidget(old);
        old->hide();
        // Out of the window's tree at once, so that look-ups by class name no longer find it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
        content->show();
    }
    m_placeholder->setVisible(!content);
    emit contentChanged(content);
}
