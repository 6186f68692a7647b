// QSignalSpy records on the emitting thread; the decoder's signals are relayed to the test
// thread first, queued, as the interface receives them.
#pragma once

#include <QObject>
#include <QString>

#include "playback/Decoder.h"

class DecoderRelay : public QObject {
    Q_OBJECT
public:
    explicit DecoderRelay(Decoder *d) {
        connect(d, &Decoder::Started, this, &DecoderRelay::Started, Qt::QueuedConnection);
        connect(d, &Decoder::Downloading, this, &DecoderRelay::Downloading, Qt::QueuedConnection);
        connect(d, qOverload<double, const QString &>(&Decoder::Loading), this,
                &DecoderRelay::Loading, Qt::QueuedConnection);
        connect(d, qOverload<int, bool>(&Decoder::Playing), this, &DecoderRelay::Playing,
                Qt::QueuedConnection);
        connect(d, &Decoder::Paint, this, &DecoderRelay::Paint, Qt::QueuedConnection);
        connect(d, qOverload<int, int, const QString &>(&Decoder::Error), this,
                &DecoderRelay::Error, Qt::QueuedConnection);
    }
signals:
    void Started(WMedia *media, int width, int height);
    void Downloading(int t);
    void Loading(double progress, const QString &text);
    void Playing(int position, bool seeked);
    void Paint(AVFrame *frame); // the receiver owns the frame
    void Error(int code, int sub, const QString &text);
};
