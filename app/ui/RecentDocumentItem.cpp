/*
 * Shows one recent document as a painted icon beside its name and folder, and opens it on request.
 * configure fills the tile: it stores the path, picks an image name from the extension, has
 * kindIcon paint that image and shortens the path for display. open then works from the stored
 * path, so it does nothing until configure has run. The image names link two tables, one from
 * extension to name and one from name to colour and letter, and must agree in both.
 */
#include "app/ui/RecentDocumentItem.h"

#include "services/AnalyticsManager.h"
#include "widgets/DocumentCommands.h"


#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The kinds' icons: a folded page in the kind's colour with its initial.
QPixmap kindIcon(const QString& imageName, int size)
{
    struct Kind {
        const char* name;
        QColor color;
        QChar letter;
    };
    static const Kind kinds[] = {
        { "Qorl_project", QColor(0xF9, 0x52, 0x1E), QLatin1Char('P') },
        { "Qorl_highlightscheme", QColor(0x4A, 0x30, 0x82), QLatin1Char('H') },
        { "Qorl_standalone", QColor(0x26, 0x82, 0xD1), QLatin1Char('S') },
        { "Qorl_report", QColor(0x33, 0x8A, 0x1A), QLatin1Char('R') },
        { "Qorl_multiprojectreport", QColor(0x78, 0x2B, 0x38), QLatin1Char('M') },
    };
    // The project's entry comes first and is the fallback, so a name that is not in the table
    // still gets an icon.
    const Kind* kind = &kinds[0];
    for (const Kind& candidate : kinds) {
        if (imageName == QLatin1String(candidate.name))
            kind = &candidate;
    }
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All measures scale with size. At 36 the page runs from (5.4, 1.8) to (30.6, 34.2) and the
    // fold is 7.2, so the top right corner is cut from (23.4, 1.8) to (30.6, 9.0), and the letter
    // is 16 pixels high.
    const QRectF page(size * 0.15, size * 0.05, size * 0.7, size * 0.9);
    const double fold = size * 0.2;
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    painter.fillPath(path, kind->color);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(int(size * 0.45));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(page, Qt::AlignCenter, QString(kind->letter));
    return pixmap;
}

} // namespace

RecentDocumentItem::RecentDocumentItem(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RecentDocumentItem"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    m_image = new QLabel(this);
    m_image->setFixedSize(36, 36);
    layout->addWidget(m_image);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_documentName = new QLabel(this);
    QFont bold = m_documentName->font();
    bold.setBold(true);
    m_documentName->setFont(bold);
    m_documentPath = new QLabel(this);
    QFont small = m_documentPath->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_documentPath->setFont(small);
    // A palette role instead of a fixed colour lets the path text follow the widget's palette.
    m_documentPath->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_documentName);
    texts->addWidget(m_documentPath);
    // The stretch gives the texts the width that the fixed-size icon leaves.
    layout->addLayout(texts, 1);
}

// The comparison is case-sensitive and expects the extension without its dot, as QFileInfo::suffix
// returns it.
QString RecentDocumentItem::imageNameForExtension(const QString& extension)
{
    static const std::pair<const char*, const char*> images[] = {
        { "Qorlhighlightscheme", "Qorl_highlightscheme" },
        { "Qorlstandaloneplaylist", "Qorl_standalone" },
        { "Qorlreport", "Qorl_report" },
        { "QorlmultiProjectReport", "Qorl_multiprojectreport" },
    };
    for (const auto& [known, image] : images) {
        if (extension == QLatin1String(known))
            return QString::fromLatin1(image);
    }
    return QStringLiteral("Qorl_project");
}

QString RecentDocumentItem::displayName(const QString& url)
{
    QString name = QFileInfo(url).fileName();
    // Two passes at most: "Derby.mp4.Qorlreport" becomes "Derby", while "a.b.c.Qorlreport" stops
    // at "a.b".
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A dot in first place is kept, so ".notes" does not end up as an empty name.
        if (dot > 0)
            name.truncate(dot);
    }
    return name;
}

QString RecentDocumentItem::folderText(const QString& url)
{
    const QString folder = QFileInfo(url).absolutePath();
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    // The slash keeps a sibling folder from matching: with the home "/home/a", "/home/ab/x" stays
    // as it is, and "/home/a/Games" becomes "~/Games".
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

// Can be called again to reuse the tile, since each shown part is replaced. The tooltip carries
// the full path that the folder text may shorten.
void RecentDocumentItem::configure(const QString& url)
{
    m_url = url;
    m_imageName = imageNameForExtension(QFileInfo(url).suffix());
    m_image->setPixmap(kindIcon(m_imageName, 36));
    m_documentName->setText(displayName(url));
    m_documentPath->setText(folderText(url));
    setToolTip(url);
}

void RecentDocumentItem::open()
{
    auto* controller = DocumentCommands::shared();
    // An unset path means the tile was not configured. The click is tracked after this check, so
    // an attempt that cannot open anything is not counted.
    if (!controller || !m_url)
        return;
    AnalyticsManager::shared().track(AnalyticsManager::Event::buttonClicked(
        AnalyticsManager::Action::openRecent, AnalyticsManager::ButtonLocation::splash));
    controller->openDocumentsAndShow({ *m_url });
}
