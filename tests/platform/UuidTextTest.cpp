/*
 * Compares the project's own UUID text and random UUID functions with what QUuid gives, the second
 * one from several threads at once.
 */
#include "platform/RandomUuid.h"
#include "platform/UuidText.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(UuidText, IsTheUpperCaseTextWithoutBraces)
{
    // All zeros, all ones and one with many leading zeros catch lost padding and wrong letter
    // case, which random values might miss.
    std::vector<QUuid> uuids { QUuid(), QUuid("{ffffffff-ffff-ffff-ffff-ffffffffffff}"),
        QUuid("{00000001-0001-0000-0000-000000000001}"), QUuid("{0f4d34b7-9a2b-4c35-8c8b-3c2b4e5f6a7b}") };
    for (int index = 0; index < 200; ++index)
        uuids.push_back(QUuid::createUuid());
    for (const QUuid& uuid : uuids)
        EXPECT_EQ(upperCaseUuidText(uuid), uuid.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(upperCaseUuidText(QUuid("{0f4d34b7-9a2b-4c35-8c8b-3c2b4e5f6a7b}")),
        "0F4D34B7-9A2B-4C35-8C8B-3C2B4E5F6A7B");
}

TEST(RandomUuid, IsVersionFourAndDistinctAcrossThreads)
{
    constexpr int perThread = 5000;
    std::vector<std::vector<QUuid>> made(4);
    std::vector<std::thread> threads;
    // Each thread fills its own list, so no lock is needed and randomUuid() is the one thing they
    // share.
    for (auto& list : made)
        threads.emplace_back([&list] {
            for (int index = 0; index < perThread; ++index)
                list.push_back(randomUuid());
        });
    for (auto& thread : threads)
        thread.join();
    QSet<QUuid> seen;
    for (const auto& list : made) {
        for (const QUuid& uuid : list) {
            EXPECT_EQ(uuid.version(), QUuid::Random);
            EXPECT_EQ(uuid.variant(), QUuid::DCE);
            seen.insert(uuid);
        }
    }
    // The set drops duplicates, so 4 × 5000 = 20,000 entries means that no value came twice.
    EXPECT_EQ(seen.size(), qsizetype(made.size()) * perThread);
}
