#include "platform/WeakHost.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class Host {
public:
    virtual ~Host() = default;
    virtual QObject* hostObject() = 0;
    virtual int answer() const = 0;
};

class Project : public QObject, public Host {
public:
    QObject* hostObject() override { return this; }
    int answer() const override { return 42; }
};

// Runs `check` when the project's children go, late in the project's destruction.
class Child : public QObject {
public:
    Child(QObject* parent, std::function<void()> check)
        : QObject(parent)
        , m_check(std::move(check))
    {
    }
    ~Child() override { m_check(); }

private:
    std::function<void()> m_check;
};

} // namespace

TEST(WeakHost, FollowsTheHostAndIsEmptyFromTheStartOfItsDestruction)
{
    EXPECT_EQ(WeakHost<Host>().get(), nullptr);
    EXPECT_EQ(WeakHost<Host>(nullptr).get(), nullptr);

    auto project = std::make_unique<Project>();
    const WeakHost<Host> weak(project.get());
    ASSERT_TRUE(weak);
    EXPECT_EQ(weak->answer(), 42);

    // A model freed while the project is destroyed (an undo step, a child) must not call into it.
    bool emptyDuringDestruction = false;
    new Child(project.get(), [&] { emptyDuringDestruction = weak.get() == nullptr; });
    project.reset();
    EXPECT_TRUE(emptyDuringDestruction);
    EXPECT_FALSE(weak);
}
