#pragma once

#include "tests/timeline/TimelineModelFixture.h"

#include <QStringList>

// A project timeline with a row "Corner"; the undo stack starts empty and every registration is a step of its own.
class HighlightFixture : public TimelineModelFixture {
protected:
    void SetUp() override
    {
        TimelineModelFixture::SetUp();
        corner = row(QStringLiteral("Corner"));
        undo().removeAllActions();
    }

    // "name" or "name@time" per event, in list order.
    static QStringList eventTexts(const Highlight& highlight)
    {
        QStringList texts;
        for (const auto& event : highlight.events())
            texts << (event->time() ? QStringLiteral("%1@%2").arg(event->name()).arg(*event->time()) : event->name());
        return texts;
    }

    std::shared_ptr<Row> corner;
};
