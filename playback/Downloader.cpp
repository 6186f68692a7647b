#include "playback/Downloader.h"

#include <QFile>
#include <QMutexLocker>

#include "playback/Decoder.h"

Downloader::Downloader(Decoder *decoder, QFile *file) : m_decoder(decoder), m_file(file) {
    moveToThread(this);
}

Downloader::~Downloader() {
    quit();
    wait();
}

void Downloader::Reset(int64_t start) {
    error = 0;
    attempts = 0;
    stop = false;
    data = false;
    {
        QMutexLocker lock(&m_textLock);
        m_statusText.clear();
    }
    offset = start;
}

void Downloader::Stop() {
    stop = true;
}

bool Downloader::Write(const QByteArray &bytes) {
    {
        QMutexLocker lock(&m_textLock);
        m_statusText.clear();
    }
    QMutexLocker lock(&m_fileLock);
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
    QMutexLocker lock(&m_textLock);
    return m_statusText;
}
