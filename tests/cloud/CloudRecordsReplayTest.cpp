#include "cloud/HeskJson.h"
#include "cloud/HeskLoginReply.h"
#include "cloud/HeskObject.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, judged as login replies: a seed is a full reply whose person
// reads, a validation, or an error the service named.
TEST(CloudRecordsReplay, TheLoginReplyReaderAnswersEveryFuzzedInput)
{
    replayFuzzInputs("cloud-records", [](const QByteArray& bytes) {
        const HeskLoginReply reply = HeskLoginReply::judge(bytes);
        switch (reply.kind) {
        case HeskLoginReply::Kind::validation:
            return !reply.token.isEmpty();
        case HeskLoginReply::Kind::full:
            return HeskObject::fromJson(reply.object.value(QStringLiteral("object")).toObject()) != nullptr;
        case HeskLoginReply::Kind::failure:
            return reply.message == QLatin1String("Token expired");
        }
        return false;
    });
}
