#include "cloud/HeskDownloadReplies.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as a download's answers: a seed is a project reply with
// files, a video's storage reply, or an error the service named.
TEST(CloudDownloadsReplay, TheDownloadReplyReadersAnswerEveryFuzzedInput)
{
    replayFuzzInputs("cloud-downloads", [](const QByteArray& bytes) {
        const auto project = HeskDownloadReplies::readProject(bytes);
        if (project)
            return !project->files.isEmpty();
        if (HeskDownloadReplies::readFile(bytes))
            return true;
        return project.error() == QLatin1String("Project not found");
    });
}
