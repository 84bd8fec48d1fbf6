#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "platform/UserDefaults.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <future>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = RegularFile::Failure::Kind;

class RegularFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString link(const QString& name, const QString& target) const
    {
        EXPECT_TRUE(QFile::link(target, folder.filePath(name)));
        return folder.filePath(name);
    }
    QString fifo(const QString& name) const
    {
        const QString path = folder.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }
    // Runs `read` on a thread of its own and waits for it; a reader stuck on the FIFO is freed by a writer that
    // opens and closes it, so that the failure does not hang the program.
    template <typename Read> bool endsWithoutAWriter(const QString& path, Read read)
    {
        auto running = std::async(std::launch::async, read);
        const bool ended = waitUntil(
            [&] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        if (!ended) {
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        running.wait();
        return ended;
    }

    // Stands in for a device that never ends (a zero device): a FIFO in the test's folder that a thread keeps
    // filling with zeros until the test ends, so that a reader that opened it and read to the end would never stop.
    QString endless(const QString& name)
    {
        const QString path = fifo(name);
        feeding = std::thread([this, path] {
            // Read-write, so that the open never waits for a reader; non-blocking, so that the thread sees the end.
            const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0)
                return;
            const char zeros[4096] {};
            while (!stop) {
                if (::write(writer, zeros, sizeof zeros) < 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(writer);
        });
        return path;
    }
    void TearDown() override
    {
        stop = true;
        if (feeding.joinable())
            feeding.join();
    }

    QTemporaryDir folder;
    std::atomic<bool> stop { false };
    std::thread feeding;
};

TEST_F(RegularFileTest, ReadsOnlyRegularFilesWithinTheirLimit)
{
    struct Case {
        const char* what;
        QString path;
        std::optional<Kind> failure;
    };
    const QString small = write("small", "0123456789");
    const QString device = endless("zero");
    const std::vector<Case> cases {
        { "a regular file at its limit", small, std::nullopt },
        { "a link to a regular file", link("small-link", small), std::nullopt },
        { "a file one byte past the limit", write("large", "0123456789A"), Kind::tooLarge },
        { "a missing file", folder.filePath("missing"), Kind::missing },
        { "a broken link", link("broken", folder.filePath("nowhere")), Kind::missing },
        { "a folder", folder.path(), Kind::notRegular },
        { "a device", device, Kind::notRegular },
        { "a link to a device", link("zero-link", device), Kind::notRegular },
        { "a FIFO without a writer", fifo("pipe"), Kind::notRegular },
    };
    for (const auto& each : cases) {
        const auto read = RegularFile::read(each.path, 10);
        ASSERT_EQ(read.hasValue(), !each.failure) << each.what;
        if (each.failure)
            EXPECT_EQ(read.error().kind, *each.failure) << each.what;
        else
            EXPECT_EQ(*read, "0123456789") << each.what;
    }
}

// The readers of the settings files refuse a device or a FIFO at once, in little memory: their size was read as 0
// and the rest read until the end, which a device never reaches and a FIFO without a writer never opens for.
TEST_F(RegularFileTest, SettingsReadersRefuseDevicesAndFifos)
{
    const QString zero = link("project.plist", endless("zero"));
    EXPECT_TRUE(succeedsWithinMemory(256LL << 20, [&] { return !PropertyList::readFile(zero).hasValue(); }));
    const QString pipe = fifo("pipe.plist");
    EXPECT_TRUE(endsWithoutAWriter(pipe, [&] { return PropertyList::readFile(pipe).hasValue(); }))
        << "waited for the property list reader to give up on the FIFO";

    // The defaults store leaves a FIFO where it is and starts on the defaults.
    const QString defaults = fifo("Quorlane.defaults");
    EXPECT_TRUE(endsWithoutAWriter(defaults, [&] {
        UserDefaults store(defaults);
        return store.objectForKey(QStringLiteral("any")).isValid();
    })) << "waited for the defaults store to give up on the FIFO";
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(defaults).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

} // namespace
