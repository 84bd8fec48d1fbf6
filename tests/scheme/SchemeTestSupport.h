#pragma once

#include "app/ui/SkinnedAlert.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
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

// Answers every alert shown while it lives: `answer` gets the alert's text and button titles and returns the
// index of the button to press. An alert left unanswered fails the test instead of blocking it.
class AlertAnswerer {
public:
    using Answer = std::function<int(const QString& text, const QStringList& buttons)>;

    explicit AlertAnswerer(Answer answer)
        : m_answer(std::move(answer))
    {
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            ++shown;
            QStringList titles;
            for (QPushButton* button : alert.alertButtons())
                titles.append(button->text());
            texts.append(alert.text());
            const int index = m_answer(alert.text(), titles);
            QTimer::singleShot(0, &alert, [&alert, index] {
                if (index >= 0 && index < alert.alertButtons().size())
                    alert.pressButton(index);
                else
                    alert.dismiss();
            });
        });
    }
    ~AlertAnswerer() { SkinnedAlert::setTestResponder({}); }
    AlertAnswerer(const AlertAnswerer&) = delete;
    AlertAnswerer& operator=(const AlertAnswerer&) = delete;

    int shown = 0;
    QStringList texts;

private:
    Answer m_answer;
};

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
