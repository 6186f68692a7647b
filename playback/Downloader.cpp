#include "playback/Downloader.h"

#include <QFile>

#include "playback/Decoder.h"

Downloader::Downloader(Decoder *decoder, QFile *file) : m_decoder(decoder), m_file(file) {
    moveToThread(this);
}

Downloader::~Downloader() {
    quit();
    wait();
    std::lock_guard<std::mutex> order(m_fileLock); // the last write happens before destruction
}

void Downloader::Reset(int64_t start) {
    error = 0;
    attempts = 0;
    stop = false;
    data = false;
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_statusText.clear();
    }
    offset = start;
}

void Downloader::Stop() {
    stop = true;
}

bool Downloader::Write(const QByteArray &bytes) {
    {
        std::lock_guard<std::mutex> lock(m_textLock);
        m_statusText.clear();
    }
    std::unique_lock<std::mutex> lock(m_fileLock);
    if (!m_file->seek(offset) || m_file->write(bytes) != bytes.size()) {
        stop = true;
        error = 13;
        return false;
    }
    offset += bytes.size();
    lock.unlock();
    data = true;
    m_decoder->DlTimeEmit();
    return true;
}

QString Downloader::StatusText() const {
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_statusText;
}
