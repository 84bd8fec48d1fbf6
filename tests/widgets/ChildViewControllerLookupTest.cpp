#include "widgets/ChildViewControllerLookup.h"

#include "widgets/QorlViewController.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace {

TEST(ChildViewControllerLookup, FindsTheFirstPaneOfTheClassInPreOrder)
{
    QWidget window;
    auto* first = new QWidget(&window);
    auto* firstOfFirst = new QWidget(first);
    new QLabel(firstOfFirst);
    auto* wanted = new QorlViewController(firstOfFirst); // the second child of the first child's first child
    new QorlViewController(first);                       // after the subtree that holds the wanted one
    new QorlViewController(&window);                     // a later subtree

    EXPECT_EQ(findChildViewController(&window, "QorlViewController"), wanted);
    EXPECT_EQ(findChildViewController<QorlViewController>(&window), wanted);
    EXPECT_EQ(findChildViewController(&window, "Quorlane.QorlViewController"), nullptr);
    EXPECT_EQ(findChildViewController(&window, "qorlviewcontroller"), nullptr);

    // A pane asked for its own class answers only what lies below it.
    auto* alone = new QorlViewController(&window);
    EXPECT_EQ(findChildViewController(alone, "QorlViewController"), nullptr);
    auto* inner = new QorlViewController(new QWidget(alone));
    EXPECT_EQ(findChildViewController(alone, "QorlViewController"), inner);

    EXPECT_EQ(findChildViewController(nullptr, "QWidget"), nullptr);
}

} // namespace
