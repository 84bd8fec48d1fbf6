#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <mutex>

// A UTF-8 text stream on a file. Each write goes to the file whole and at once (unbuffered), so writes from several
// threads never interleave and a crash loses nothing already written. Text that is not valid Unicode is skipped.
class FileHandlerOutputStream {
public:
    // Creates the file empty (replacing one of that name) and opens it; null when either fails.
    static std::unique_ptr<FileHandlerOutputStream> create(const QString& path);

    void write(const QString& text);

private:
    std::mutex m_mutex;
    QFile m_file;
};
