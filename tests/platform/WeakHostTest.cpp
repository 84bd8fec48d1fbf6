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

// Like a document base class: its own fields (an undo stack, say) go after the host part is gone.
class DocumentBase : public QObject {
public:
    ~DocumentBase() override
    {
        if (whileDestroyed)
            whileDestroyed();
    }
    std::function<void()> whileDestroyed;
};

class Project : public DocumentBase, public Host {
public:
    QObject* hostObject() override { return this; }
    int answer() const override { return 42; }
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

    // A model freed while the project is destroyed (by an undo step of its base) must not call into it.
    bool emptyDuringDestruction = false;
    project->whileDestroyed = [&] { emptyDuringDestruction = weak.get() == nullptr; };
    project.reset();
    EXPECT_TRUE(emptyDuringDestruction);
    EXPECT_FALSE(weak);
}
