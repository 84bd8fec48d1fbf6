#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// The links of a manual from one of its pages to another, as the build lays them out in "<manual>.links.json"
// beside the PDF: Qt's PDF view of this version follows no link of its own.
class HelpLinks {
public:
    struct Link {
        int page = 0;
        // In the page's points, from its top left.
        QRectF bounds;
        int targetPage = 0;
        // How far down its page the target starts, in points.
        qreal targetTop = 0;
    };

    // The links beside the manual at `pdfPath`; none when there is no such file or it cannot be read.
    static HelpLinks forManual(const QString& pdfPath);

    const std::vector<Link>& links() const { return m_links; }
    // The link under a point of a page (in the page's points), if any.
    std::optional<Link> at(int page, QPointF point) const;

private:
    std::vector<Link> m_links;
};
