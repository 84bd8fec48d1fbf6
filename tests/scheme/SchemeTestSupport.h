#pragma once

#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "tests/common/AlertAnswerer.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// A named button appended to the scheme.
inline std::shared_ptr<HighlightButton> addButton(
    Highlightscheme& scheme, const QString& name, const QRectF& rect = QRectF(0, 0, 150, 25))
{
    auto button = std::make_shared<HighlightButton>();
    button->setName(name);
    button->setRect(rect);
    scheme.appendButton(button);
    return button;
}

using Span = std::pair<double, double>;

// Start and end of each highlight of the named row, in row order; none when the row does not exist.
inline std::vector<Span> rowSpans(Timeline& timeline, const QString& rowName)
{
    std::vector<Span> found;
    if (auto row = timeline.rowNamed(rowName)) {
        for (const auto& highlight : row->highlights())
            found.emplace_back(highlight->start(), highlight->end());
    }
    return found;
}
