/*
 * Builds a live tagging board for benchmarks and feeds it mouse presses. Constructing a Board
 * fills a scheme with buttons that all belong to one project document, then puts a view on that
 * scheme inside a parent widget and shows it. A benchmark drives the view with clickOn and can
 * reach the first button through shot. A QApplication must exist before a Board is constructed,
 * because the Board holds widgets.
 */
#pragma once

#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

// The tagging board of the tagging benchmarks: a project with a board of 60 buttons (names, hot keys, some turned,
// some running with their countdown bar), the first one named "Shot", shown in a widget of the board's size.
namespace taggingboard {

constexpr int buttonCount = 60;
constexpr int columns = 10;
constexpr int rowSize = 10000;
constexpr double spacing = 10.0;

const quint16 letterKeys[] = { KeyCodes::Key::A, KeyCodes::Key::S, KeyCodes::Key::D, KeyCodes::Key::F, KeyCodes::Key::G,
    KeyCodes::Key::H, KeyCodes::Key::J, KeyCodes::Key::K, KeyCodes::Key::L, KeyCodes::Key::Q };

struct Board {
    Board()
    {
        document.undoManager()->setGroupsByEvent(false);
        scheme = Highlightscheme::create(&document);
        for (int index = 0; index < buttonCount; ++index) {
            auto button = std::make_shared<HighlightButton>();
            scheme->appendButton(button);
            button->setName(QStringLiteral("Button %1").arg(index));
            // Ten buttons to a row: button 59 lands in column 9, row 5, at (1450, 260), and ends
            // at (1600, 300), inside the 1600 x 320 parent.
            button->setRect(QRectF(10 + (index % columns) * 160, 10 + (index / columns) * 50, 150, 40));
            button->setBackgroundColor(QColor::fromHsv(index * 6, 180, 230));
            // The first ten take Command with one letter each; from button 10 on Shift is added
            // and the letters repeat, so buttons 10 and 20 carry the same combination.
            button->storeHotKey(HotKey(QStringLiteral("\u2318%1").arg(index % 10), letterKeys[index % 10],
                index < 10 ? KeyCodes::Flag::Command : KeyCodes::Flag::Command | KeyCodes::Flag::Shift));
            button->setDocument(&document);
            if (index % 7 == 3)
                button->setRotation(0.3);
            if (index % 9 == 4)
                button->setActive(true);
            if (index % 11 == 5) {
                button->setEnableAfterClickTime(true);
                button->setAfterClickTime(1e9);
                button->setAnimationTimerStart(0.0);
            }
        }
        shot = scheme->storedHighlightButtons().front();
        shot->setName(QStringLiteral("Shot"));
        parent.resize(1600, 320);
        board = new ToolViewHighlightschemeView(&parent);
        board->setDocument(&document);
        board->setHighlightscheme(scheme);
        parent.show();
        QApplication::processEvents();
    }
    // Detaches the scheme while all members are still alive. Members then go in reverse order, so
    // parent deletes the view, its child, before the scheme and the document are released.
    ~Board() { board->setHighlightscheme(nullptr); }

    ProjectDocument document;
    std::shared_ptr<Highlightscheme> scheme;
    std::shared_ptr<HighlightButton> shot;
    QWidget parent;
    ToolViewHighlightschemeView* board = nullptr;
};

// Sends a left button press only, with no release. sendEvent delivers it synchronously, so the
// widget's handling is finished on return.
inline void clickOn(QWidget* widget, const QPointF& point)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
}


} // namespace taggingboard
