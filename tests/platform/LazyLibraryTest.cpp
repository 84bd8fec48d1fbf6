#include "platform/LazyLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

extern "C" {
double quorlane_probe_weigh(double first, int pairs, ...);
int quorlane_probe_absent(void);
int quorlane_reentrant_answer(void);
int quorlane_versioned_answer(void);
extern void (*quorlane_lazy_constructor_hook)(void);
extern QuorlaneLazyLibrary quorlane_lazy_probe;
extern QuorlaneLazyLibrary quorlane_lazy_reentrant;
}

// The first calls go through the binder, from several threads at once: each must reach the function with all its
// arguments, in registers and on the stack, and get its result back.
TEST(LazyLibrary, firstCallsFromSeveralThreadsKeepEveryArgument)
{
    ASSERT_FALSE(lazyLibraryLoaded(quorlane_lazy_probe));
    // A named real and ten pairs: five wholes and seven reals of the pairs in registers, the rest on the stack;
    // halves catch a lost vector register, distinct weights a shifted argument.
    auto weigh = [] {
        return quorlane_probe_weigh(
            0.25, 10, 1L, 0.5, 2L, 1.5, 3L, 2.5, 4L, 3.5, 5L, 4.5, 6L, 5.5, 7L, 6.5, 8L, 7.5, 9L, 8.5, 10L, 9.5);
    };
    double expected = 0.25;
    for (int i = 0; i < 10; ++i)
        expected += (i + 1) * ((i + 1) + (i + 0.5));

    std::atomic<bool> go = false;
    std::vector<double> results(4);
    std::vector<std::thread> threads;
    for (double& result : results)
        threads.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            result = weigh();
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (double result : results)
        EXPECT_DOUBLE_EQ(result, expected);
    EXPECT_TRUE(lazyLibraryLoaded(quorlane_lazy_probe));
    EXPECT_DOUBLE_EQ(weigh(), expected);
}

// A library whose constructor calls one of its own functions through the program's stub comes back into the
// binder while the binder opens it: that must bind, not wait for itself.
TEST(LazyLibrary, aConstructorThatCallsBackThroughTheBinderIsBound)
{
    ASSERT_FALSE(lazyLibraryLoaded(quorlane_lazy_reentrant));
    static int answeredInConstructor = 0;
    quorlane_lazy_constructor_hook = [] { answeredInConstructor = quorlane_reentrant_answer(); };
    EXPECT_EQ(quorlane_reentrant_answer(), 42);
    quorlane_lazy_constructor_hook = nullptr;
    EXPECT_EQ(answeredInConstructor, 42);
    EXPECT_TRUE(lazyLibraryLoaded(quorlane_lazy_reentrant));
}

// The library found at run time has a later default version of the function; the build's version is bound.
TEST(LazyLibrary, theVersionTheBuildLinkedAgainstIsBound)
{
    EXPECT_EQ(quorlane_versioned_answer(), 2);
}

TEST(LazyLibraryDeathTest, aMissingLibraryEndsTheRunWithItsNameAndPackage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quorlane_probe_absent(), testing::ExitedWithCode(127),
        "libquorlane-lazy-absent.so.404 could not be loaded .*Install the package quorlane-lazy-absent");
}
