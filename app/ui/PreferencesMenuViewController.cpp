/*
 * Mirrors the pages of a QStackedWidget in a list, one row per page in the same order, so the row
 * number is the page index. reloadData goes from the stack to the list with the list's signals
 * blocked; selectionDidChange goes from the list to the stack and the window title. The list is
 * filled at the first appearance, so pages added, removed or retitled later show up only after
 * another reloadData.
 */
#include "app/ui/PreferencesMenuViewController.h"

#include "platform/Localized.h"
#include "services/Appearance.h"
#include "services/ImageExtensions.h"
#include "widgets/InterfaceIdentifier.h"

#include <QApplication>
#include <QHash>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The pictures of the panes as symbols of the bundled font, which every desktop can draw.
QString symbolOf(const QString& name)
{
    static const QHash<QString, QString> symbols {
        { QStringLiteral("gear"), QStringLiteral("\u2699") },
        { QStringLiteral("list.triangle"), QStringLiteral("\u2630") },
        { QStringLiteral("video"), QStringLiteral("\u25CF") },
        { QStringLiteral("film"), QStringLiteral("\u25B6") },
        { QStringLiteral("textformat"), QStringLiteral("Aa") },
        { QStringLiteral("square.and.arrow.up"), QStringLiteral("\u21EA") },
        { QStringLiteral("Hesk"), QStringLiteral("\u2601") },
        { QStringLiteral("app"), QStringLiteral("\u21C4") },
        { QStringLiteral("link"), QStringLiteral("\u21AA") },
    };
    // A name that is not in the table, or a pane without the property, gets a bullet.
    return symbols.value(name, QStringLiteral("\u2022"));
}

QIcon paneIcon(const QWidget& pane, qreal devicePixelRatio)
{
    const QString name = pane.property(PreferencesMenuViewController::paneImageProperty).toString();
    const int side = 20;
    // The picture is sized in device pixels but drawn in logical ones: at a ratio of 2 it has 40
    // by 40 pixels while the painter still works in 20 by 20. The ratio has to be set before the
    // painter is made.
    QImage picture(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is handed to tinted. White only serves as
        // the drawn shape; the final colour is chosen below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = pane.font();
        font.setPixelSize(16);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, symbolOf(name));
    }
    // Panes carry their controller's class name as their identifier.
    const bool cloud = pane.objectName() == QLatin1String("PreferencesHeskViewController");
    const Appearance& appearance = Appearance::shared();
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
    // Lowered before the list is filled, so later appearances return early and keep the selection.
    m_shouldReload = false;
    reloadData();
}

void PreferencesMenuViewController::reloadData()
{
    // clear and setCurrentRow would otherwise emit currentRowChanged and run selectionDidChange in
    // the middle of the filling, which could switch the page and retitle the window without a
    // choice by the user.
    const QSignalBlocker blocker(m_outlineView);
    m_outlineView->clear();
    // m_panes is a QPointer: it is null before a stack is set and again once the stack is
    // destroyed. The list then stays empty.
    if (!m_panes)
        return;
    for (int index = 0; index < m_panes->count(); ++index) {
        const QWidget* pane = m_panes->widget(index);
        auto* item = new QListWidgetItem(pane->windowTitle(), m_outlineView);
        item->setData(Qt::UserRole, QLatin1String(InterfaceIdentifier::Cell::preferencesMenuItem));
        // Drawn for the pixel ratio at this moment; a window moved to another screen keeps these
        // icons until the next reloadData.
        item->setIcon(paneIcon(*pane, devicePixelRatioF()));
    }
    m_outlineView->setCurrentRow(m_panes->currentIndex());
}

void PreferencesMenuViewController::selectionDidChange()
{
    const int row = m_outlineView->currentRow();
    // The row is -1 when nothing is current. It can also lie past the end if pages went away since
    // the last filling: with 9 rows listed and 8 pages left, row 8 is ignored.
    if (!m_panes || row < 0 || row >= m_panes->count())
        return;
    m_panes->setCurrentIndex(row);
    const QString title = m_panes->widget(row)->windowTitle();
    if (QWidget* window = this->window())
        window->setWindowTitle(title.isEmpty() ? localized("Settings", "preferences window title") : title);
}
