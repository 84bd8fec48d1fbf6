#pragma once

#include "widgets/SkinnedAlert.h"

#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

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
            styles.append(alert.alertStyle());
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
    QList<AlertStyle> styles;

private:
    Answer m_answer;
};
