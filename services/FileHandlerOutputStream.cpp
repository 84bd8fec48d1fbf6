#include "services/FileHandlerOutputStream.h"

#include <QStringEncoder>

std::unique_ptr<FileHandlerOutputStream> FileHandlerOutputStream::create(const QString& path)
{
    auto stream = std::make_unique<FileHandlerOutputStream>();
    stream->m_file.setFileName(path);
    if (!stream->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return nullptr;
    return stream;
}

void FileHandlerOutputStream::write(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return;
    std::lock_guard lock(m_mutex);
    m_file.write(bytes);
}
