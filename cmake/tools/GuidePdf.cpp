// Lays out the user's guide (docs/guide/*.md, in the order of their file names) as one PDF, each page of the
// guide starting a new sheet, with its pictures fitted to the text width. Qt writes no outline, so the headings'
// places go to a JSON file for add-guide-outline, and so do the links from one page of the guide to another, which
// Qt writes as addresses of the Markdown files.
//
//     quorlane-guide-pdf GUIDE-FOLDER OUT.pdf OUT-OUTLINE.json [TITLE]

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// Layout in CSS pixels: image widths, margins and the page size all in the same unit.
constexpr int resolution = 96;
constexpr qreal marginPx = 60;

int fail(const QString& message)
{
    std::fprintf(stderr, "quorlane-guide-pdf: %s\n", qPrintable(message));
    return 1;
}

// Pictures wider than the text shrink to it, keeping their shape.
void fitImages(QTextDocument& document, const QDir& guide, qreal textWidth)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            QTextImageFormat image = format.toImageFormat();
            const QSize size = QImageReader(guide.filePath(image.name())).size();
            if (!size.isValid() || size.width() <= 0)
                continue;
            const qreal width = std::min<qreal>(size.width(), textWidth);
            image.setWidth(width);
            image.setHeight(width * size.height() / size.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// A paragraph that would run over a sheet's end starts the next sheet whole, with the heading it follows: the help
// window shows the sheets one under the other, and a break inside a paragraph lays a blank band across its sentence.
// A paragraph taller than a sheet's text stays split; a table's cells break as the table does.
void keepParagraphsWhole(QTextDocument& document, qreal sheetHeight)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const auto sheetOf = [sheetHeight](qreal y) { return int(y / sheetHeight); };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentFrame() != document.rootFrame())
            continue;
        // Laid out again up to here after each break set before it.
        const QRectF box = layout->blockBoundingRect(block);
        if (box.height() >= sheetHeight - 2 * marginPx || sheetOf(box.top()) == sheetOf(box.bottom()))
            continue;
        QTextBlock moved = block;
        const QTextBlock previous = block.previous();
        if (previous.isValid() && previous.blockFormat().headingLevel() > 0
            && sheetOf(layout->blockBoundingRect(previous).top()) == sheetOf(box.top()))
            moved = previous;
        QTextBlockFormat format = moved.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(moved).setBlockFormat(format);
    }
}

// The pages as one Markdown text, or an empty text after telling why. Each page opens with its one top heading.
QString readGuide(const QDir& guide, const QStringList& pages)
{
    if (pages.isEmpty()) {
        fail(QStringLiteral("no pages in ") + guide.path());
        return {};
    }
    QString markdown;
    for (const QString& page : pages) {
        QFile file(guide.filePath(page));
        if (!file.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot read ") + file.fileName() + QStringLiteral(": ") + file.errorString());
            return {};
        }
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.startsWith(QLatin1String("# "))) {
            fail(file.fileName() + QStringLiteral(" does not start with its title (\"# Title\")"));
            return {};
        }
        markdown += text + QStringLiteral("\n\n");
    }
    return markdown;
}

// A link's target as a page of the guide: its index among the pages, or -1 for any other address.
int linkedPage(const QString& href, const QStringList& pages)
{
    if (href.contains(QLatin1String("://")) || href.startsWith(QLatin1String("mailto:")))
        return -1;
    return int(pages.indexOf(href.section(QLatin1Char('#'), 0, 0)));
}

// Where each link to another page landed: one rectangle per line it spans, in PDF points from the top left of its
// sheet, with the index of the page it leads to.
QJsonArray pageLinks(const QTextDocument& document, const QStringList& pages, qreal sheetHeight, qreal points)
{
    QJsonArray links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            const int target = linkedPage(format.anchorHref(), pages);
            if (target < 0)
                continue;
            const int from = fragment.fragment().position() - block.position();
            const int to = from + fragment.fragment().length();
            for (int index = 0; index < layout->lineCount(); ++index) {
                const QTextLine line = layout->lineAt(index);
                const int start = std::max(from, line.textStart());
                const int end = std::min(to, line.textStart() + line.textLength());
                if (start >= end)
                    continue;
                const qreal left = origin.x() + line.cursorToX(start);
                const qreal right = origin.x() + line.cursorToX(end);
                const qreal top = origin.y() + line.y();
                const int sheet = int(top / sheetHeight);
                QJsonObject link;
                link.insert(QStringLiteral("page"), sheet);
                link.insert(QStringLiteral("left"), left * points);
                link.insert(QStringLiteral("top"), (top - sheet * sheetHeight) * points);
                link.insert(QStringLiteral("width"), (right - left) * points);
                link.insert(QStringLiteral("height"), line.height() * points);
                link.insert(QStringLiteral("target"), target);
                link.insert(QStringLiteral("href"), format.anchorHref());
                links.append(link);
            }
        }
    }
    return links;
}

} // namespace

int main(int argc, char* argv[])
{
    // A build step: no display, no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return fail(QStringLiteral("usage: quorlane-guide-pdf GUIDE-FOLDER OUT.pdf OUT-OUTLINE.json [TITLE]"));
    const QDir guide(arguments[1]);
    const QStringList pages = guide.entryList({ QStringLiteral("*.md") }, QDir::Files, QDir::Name);
    const QString markdown = readGuide(guide, pages);
    if (markdown.isEmpty())
        return 1;

    QPdfWriter writer(arguments[2]);
    writer.setResolution(resolution);
    writer.setTitle(arguments.size() == 5 ? arguments[4] : QStringLiteral("Quorlane Help"));
    writer.setCreator(QStringLiteral("Quorlane"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const QSizeF pageSize = writer.pageLayout().fullRectPixels(resolution).size();

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setPageSize(pageSize);
    document.setBaseUrl(QUrl::fromLocalFile(guide.absolutePath() + QLatin1Char('/')));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setMargin(marginPx);
    document.rootFrame()->setFrameFormat(root);
    // Each page of the guide on a new sheet.
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
        first = false;
    }
    fitImages(document, guide, pageSize.width() - 2 * marginPx);
    keepParagraphsWhole(document, pageSize.height());

    // Where each heading landed, in PDF points from the top of its sheet.
    QJsonArray outline;
    const qreal points = 72.0 / resolution;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 3 || block.text().trimmed().isEmpty())
            continue;
        const qreal top = document.documentLayout()->blockBoundingRect(block).top();
        const int sheet = int(top / pageSize.height());
        QJsonObject entry;
        entry.insert(QStringLiteral("level"), level);
        entry.insert(QStringLiteral("title"), block.text().trimmed());
        entry.insert(QStringLiteral("page"), sheet);
        entry.insert(QStringLiteral("top"), (top - sheet * pageSize.height()) * points);
        outline.append(entry);
    }
    document.print(&writer);

    QJsonObject layout;
    layout.insert(QStringLiteral("pageHeight"), pageSize.height() * points);
    layout.insert(QStringLiteral("entries"), outline);
    layout.insert(QStringLiteral("links"), pageLinks(document, pages, pageSize.height(), points));
    QSaveFile json(arguments[3]);
    if (!json.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + json.fileName());
    json.write(QJsonDocument(layout).toJson());
    if (!json.commit())
        return fail(QStringLiteral("cannot write ") + json.fileName());
    return 0;
}
