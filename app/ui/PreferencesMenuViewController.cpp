#include "app/ui/PreferencesMenuViewController.h"

#include "app/ui/InterfaceIdentifier.h"
#include "platform/Localized.h"
#include "services/Appearance.h"
#include "services/ImageExtensions.h"

#include <QApplication>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QStyle::StandardPixmap standardPictureOf(const QString& name)
{
    if (name == QLatin1String("gear"))
        return QStyle::SP_FileDialogDetailedView;
    if (name == QLatin1String("list.triangle"))
        return QStyle::SP_FileDialogListView;
    if (name == QLatin1String("video"))
        return QStyle::SP_MediaPlay;
    if (name == QLatin1String("film"))
        return QStyle::SP_MediaSeekForward;
    if (name == QLatin1String("textformat"))
        return QStyle::SP_FileDialogContentsView;
    if (name == QLatin1String("square.and.arrow.up"))
        return QStyle::SP_ArrowUp;
    if (name == QLatin1String("Hesk"))
        return QStyle::SP_DriveNetIcon;
    if (name == QLatin1String("link"))
        return QStyle::SP_BrowserReload;
    return QStyle::SP_ComputerIcon;
}

QIcon paneIcon(const QWidget& pane, const QStyle& style)
{
    const QString name = pane.property(PreferencesMenuViewController::paneImageProperty).toString();
    const QImage picture = style.standardIcon(standardPictureOf(name)).pixmap(QSize(20, 20)).toImage();
    const Appearance& appearance = Appearance::shared();
    // Panes carry their controller's class name as their identifier.
    const bool cloud = pane.objectName() == QLatin1String("PreferencesHeskViewController");
    return QIcon(QPixmap::fromImage(tinted(picture, cloud ? appearance.purple : appearance.orange)));
}
} // namespace

PreferencesMenuViewController::PreferencesMenuViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("PreferencesMenuViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outlineView = new QListWidget(this);
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    m_outlineView->setFrameShape(QFrame::NoFrame);
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setIconSize(QSize(20, 20));
    m_outlineView->setSpacing(2);
    layout->addWidget(m_outlineView);
}

void PreferencesMenuViewController::viewDidLoad()
{
    connect(m_outlineView, &QListWidget::currentRowChanged, this, [this] { selectionDidChange(); });
}

void PreferencesMenuViewController::viewDidAppear()
{
    if (!m_shouldReload)
        return;
    m_shouldReload = false;
    reloadData();
}

void PreferencesMenuViewController::reloadData()
{
    const QSignalBlocker blocker(m_outlineView);
    m_outlineView->clear();
    if (!m_panes)
        return;
    for (int index = 0; index < m_panes->count(); ++index) {
        const QWidget* pane = m_panes->widget(index);
        auto* item = new QListWidgetItem(pane->windowTitle(), m_outlineView);
        item->setData(Qt::UserRole, QLatin1String(InterfaceIdentifier::Cell::preferencesMenuItem));
        item->setIcon(paneIcon(*pane, *style()));
    }
    m_outlineView->setCurrentRow(m_panes->currentIndex());
}

void PreferencesMenuViewController::selectionDidChange()
{
    const int row = m_outlineView->currentRow();
    if (!m_panes || row < 0 || row >= m_panes->count())
        return;
    m_panes->setCurrentIndex(row);
    const QString title = m_panes->widget(row)->windowTitle();
    if (QWidget* window = this->window())
        window->setWindowTitle(title.isEmpty() ? localized("Settings", "preferences window title") : title);
}
