#include "webserver/PublicAddressAnswer.h"

#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

TEST(PublicAddressAnswer, OnlyAWellFormedAddressUnderIpComesOut)
{
    struct Case {
        const char* body;
        std::optional<QString> address;
    };
    for (const Case& c : { Case { R"({"ip": "203.0.113.7"})", QStringLiteral("203.0.113.7") },
             Case { R"({"ip": "2001:DB8::1"})", QStringLiteral("2001:db8::1") },
             Case { R"({"ip": "203.0.113.7\n<b>x</b>"})", std::nullopt }, Case { R"({"ip": 203})", std::nullopt },
             Case { R"({"address": "203.0.113.7"})", std::nullopt }, Case { R"(["203.0.113.7"])", std::nullopt },
             Case { "not json", std::nullopt } }) {
        EXPECT_EQ(publicAddressFromAnswer(c.body), c.address) << c.body;
    }
}

// The fuzzer's seeds: the two well-formed answers give an address, the others none.
TEST(PublicAddressAnswer, SeedsAndReproducersRead)
{
    replayFuzzInputs("public-address", [](const QByteArray& bytes) {
        const auto address = publicAddressFromAnswer(bytes);
        return !address || *address == QStringLiteral("203.0.113.7") || *address == QStringLiteral("2001:db8::1");
    });
}
