// ctest: labels threads
// The content download servers of korvane-service, driven with Qt's network classes: files from
// a byte offset in both downloaders' query forms and through HTTP Range headers, one address per
// server, path refusal, every kind of configured fault, TLS with an untrusted certificate, and a
// clean end while a transfer hangs.
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>

#include "ServiceProcess.h"

namespace {

const QString kLid = "0a0b0c0d0e0f101112131415";
const QString kCid = "a0a1a2a3a4a5a6a7a8a9aaab";
const QString kFile = "5f01ab.lumo";
const QString kPath = kLid + "/" + kCid + "/" + kFile;
const QString kMediaPath = "/" + kPath;
constexpr int kSize = 300000;

QString PlaybackQuery(qint64 bytes, int r = 0) {
    return QString("bytes=%1&r=%2&f=3&v=33").arg(bytes).arg(r);
}
QString QueueQuery(qint64 bytes, int r = 0) {
    return QString("r=%1&f=3&v=33&bytes=%2").arg(r).arg(bytes);
}

} // namespace

class tst_ContentServer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_svc;
    QByteArray m_media;

    QJsonObject LastLogFor(const QString &path) {
        const QList<QJsonObject> entries = m_svc->LogFor(path);
        return entries.isEmpty() ? QJsonObject() : entries.last();
    }

    // Sends one request on a plain socket and reads until the server closes (at most 10 s).
    // extraHeaders: whole header lines, each ending in CR LF.
    QByteArray RawGet(int server, const QByteArray &target, const QByteArray &extraHeaders = {}) {
        QTcpSocket s;
        s.connectToHost(m_svc->DownloadUrl(server, "", "").host(),
                        quint16(m_svc->Ready().value("downloadPort").toInt()));
        if (!s.waitForConnected(5000))
            return {};
        s.write("GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extraHeaders +
                "\r\n");
        QByteArray answer;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10000))
            answer += s.readAll();
        return answer + s.readAll();
    }

private slots:
    void init() {
        m_svc.reset(new ServiceProcess);
        m_media = m_svc->AddMedia(kLid, kCid, kFile, kSize);
        m_svc->AddMedia(kLid, kCid, "5f01abL.lumo", 1000);
        QVERIFY(m_svc->Start());
    }
    void cleanup() { QCOMPARE(m_svc->Stop(), 0); }

    void fromOffset_data() {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("offset");
        QTest::newRow("playback form, start") << 0 << PlaybackQuery(0) << 0;
        QTest::newRow("playback form, middle") << 13 << PlaybackQuery(123457, 5) << 123457;
        QTest::newRow("queue form, middle")
            << 2 << QueueQuery(1000000 % kSize, 1) << 1000000 % kSize;
        QTest::newRow("queue form, complete file") << 1 << QueueQuery(kSize) << kSize;
        QTest::newRow("no offset") << 0 << QString("r=0&f=3&v=33") << 0;
    }
    void fromOffset() {
        QFETCH(int, server);
        QFETCH(QString, query);
        QFETCH(int, offset);
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(server, kPath, query));
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.status, 200);
        QCOMPARE(f.body.size(), kSize - offset);
        QVERIFY(f.body == m_media.mid(offset));
        QCOMPARE(f.Header("Accept-Ranges"), QByteArray("bytes")); // players may seek with Range
        QVERIFY(f.Header("Content-Range").isNull());

        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        const QJsonObject e = LastLogFor(kMediaPath);
        QCOMPARE(e.value("serverNumber").toInt(), server);
        QCOMPARE(e.value("server").toString(), m_svc->DownloadUrl(server, "", "").authority());
        QCOMPARE(e.value("scheme").toString(), QString("http"));
        QCOMPARE(e.value("method").toString(), QString("GET"));
        QCOMPARE(e.value("query").toString(), query);
        QCOMPARE(e.value("status").toInt(), 200);
        QCOMPARE(e.value("bytes").toInt(), kSize - offset);
        QCOMPARE(e.value("clientGone").toBool(), false);
    }

    // Lines are written as exchanges end; the arrival number keeps the order the requests came
    // in, so a stalled first answer logged after a quick second one still reads as the first.
    void arrivalOrder() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"attempt":0,"stallAfterBytes":1000}]})"), 200);
        std::unique_ptr<QNetworkReply> stalled(
            m_svc->Network().get(QNetworkRequest(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)))));
        QTRY_VERIFY(stalled->bytesAvailable() >= 1000); // the service has taken the request
        QCOMPARE(m_svc->Get(m_svc->DownloadUrl(1, kPath, PlaybackQuery(0, 1))).status, 200);
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        stalled->abort(); // ends the stalled exchange: logged now, after the second
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 2);
        const QList<QJsonObject> entries = m_svc->LogFor(kMediaPath);
        QCOMPARE(entries[0].value("query").toString(), PlaybackQuery(0, 1)); // ended first
        QCOMPARE(entries[1].value("query").toString(), PlaybackQuery(0));
        QVERIFY(entries[1].value("arrival").toInt() < entries[0].value("arrival").toInt());
    }

    // Each server number has its own address; numbers not configured have no listener.
    void serversAreDistinctHosts() {
        QTcpSocket s;
        const quint16 port = quint16(m_svc->Ready().value("downloadPort").toInt());
        s.connectToHost("127.0.0.15", port);
        QVERIFY(!s.waitForConnected(5000));
        QCOMPARE(s.error(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(m_svc->DownloadUrl(13, kPath, "").host(), QString("127.0.0.113"));
    }

    void refusedPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("missing file") << kLid + "/" + kCid + "/ffff.lumo" << 404;
        QTest::newRow("missing course") << kLid + "/ffff/" + kFile << 404;
        QTest::newRow("parent in file name") << kLid + "/" + kCid + "/..%2F..%2Fconfig.json" << 404;
        QTest::newRow("encoded separators") << kLid + "%2F..%2F..%2Fconfig.json/a/b" << 404;
        QTest::newRow("hidden file") << kLid + "/" + kCid + "/.x" << 403;
        QTest::newRow("link leading out") << kLid + "/" + kCid + "/out.lumo" << 403;
        QTest::newRow("too short") << kLid + "/" + kFile << 404;
    }
    void refusedPaths() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFile(m_svc->Dir() + "/content/" + kLid + "/" + kCid + "/.x").open(QIODevice::WriteOnly);
        QVERIFY(
            QFile::link(m_svc->Dir() + "/config.json", m_svc->ContentFile(kLid, kCid, "out.lumo")));
        const Fetched f = m_svc->Get(
            QUrl::fromEncoded(m_svc->DownloadUrl(0, "", "").toEncoded().replace("/?", "/") +
                              path.toUtf8() + "?" + PlaybackQuery(0).toUtf8()));
        QCOMPARE(f.status, status);
        QVERIFY(!f.body.contains("servicePort"));
    }

    // Dot segments sent as they are (Qt would resolve them before sending).
    void rawDotSegments_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << QByteArray("/../../config.json");
        QTest::newRow("encoded") << QByteArray("/%2e%2e/%2E%2E/config.json");
        QTest::newRow("in the file name") << ("/" + kLid.toUtf8() + "/" + kCid.toUtf8() + "/..");
    }
    void rawDotSegments() {
        QFETCH(QByteArray, target);
        const QByteArray answer = RawGet(0, target + "?bytes=0");
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QVERIFY(!answer.contains("servicePort"));
    }

    // Range headers as ffplay, mpv and any HTTP client send them, answered as a content server
    // answers them: one part with 206 and Content-Range; 416 for a part that starts past the end;
    // the whole body for what it cannot serve as one part. The query still picks the body first.
    void range_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("first"); // the answer's bytes within the body the query picks
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("contentRange");
        const QByteArray size = QByteArray::number(kSize);
        QTest::newRow("from an offset to the end")
            << QString() << QByteArray("Range: bytes=1000-\r\n") << 206 << 1000 << kSize - 1000
            << "bytes 1000-" + QByteArray::number(kSize - 1) + "/" + size;
        QTest::newRow("from the start")
            << QString("bytes=0&r=0") << QByteArray("Range: bytes=0-\r\n") << 206 << 0 << kSize
            << "bytes 0-" + QByteArray::number(kSize - 1) + "/" + size;
        QTest::newRow("closed range") << PlaybackQuery(0) << QByteArray("Range: bytes=10-19\r\n")
                                      << 206 << 10 << 10 << "bytes 10-19/" + size;
        QTest::newRow("the last byte")
            << QString() << "Range: bytes=" + QByteArray::number(kSize - 1) + "-\r\n"
            << 206 << kSize - 1 << 1
            << "bytes " + QByteArray::number(kSize - 1) + "-" + QByteArray::number(kSize - 1) +
                   "/" + size;
        QTest::newRow("end past the end")
            << QString() << "Range: bytes=" + QByteArray::number(kSize - 10) + "-999999999\r\n"
            << 206 << kSize - 10 << 10
            << "bytes " + QByteArray::number(kSize - 10) + "-" + QByteArray::number(kSize - 1) +
                   "/" + size;
        QTest::newRow("suffix") << QString() << QByteArray("Range: bytes=-100\r\n") << 206
                                << kSize - 100 << 100
                                << "bytes " + QByteArray::number(kSize - 100) + "-" +
                                       QByteArray::number(kSize - 1) + "/" + size;
        QTest::newRow("suffix longer than the file")
            << QString() << QByteArray("Range: bytes=-999999\r\n") << 206 << 0 << kSize
            << "bytes 0-" + QByteArray::number(kSize - 1) + "/" + size;
        QTest::newRow("unit in capitals, spaces")
            << QString() << QByteArray("Range: BYTES = 5-9\r\n") << 206 << 5 << 5
            << "bytes 5-9/" + size;
        // The query's offset picks the body: the range counts within what is left from there.
        QTest::newRow("within the query's offset")
            << PlaybackQuery(1000) << QByteArray("Range: bytes=0-99\r\n") << 206 << 0 << 100
            << "bytes 0-99/" + QByteArray::number(kSize - 1000);
        QTest::newRow("starts at the end") << QString() << "Range: bytes=" + size + "-\r\n"
                                           << 416 << 0 << 0 << "bytes */" + size;
        QTest::newRow("starts past the end")
            << QString() << QByteArray("Range: bytes=999999-1000000\r\n") << 416 << 0 << 0
            << "bytes */" + size;
        QTest::newRow("empty suffix")
            << QString() << QByteArray("Range: bytes=-0\r\n") << 416 << 0 << 0 << "bytes */" + size;
        QTest::newRow("the query took the whole file")
            << PlaybackQuery(kSize) << QByteArray("Range: bytes=0-\r\n") << 416 << 0 << 0
            << QByteArray("bytes */0");
        QTest::newRow("inverted: whole body") << QString() << QByteArray("Range: bytes=20-10\r\n")
                                              << 200 << 0 << kSize << QByteArray();
        QTest::newRow("several ranges: whole body")
            << QString() << QByteArray("Range: bytes=0-9,20-29\r\n") << 200 << 0 << kSize
            << QByteArray();
        QTest::newRow("another unit: whole body")
            << QString() << QByteArray("Range: items=0-9\r\n") << 200 << 0 << kSize << QByteArray();
        QTest::newRow("not a range: whole body")
            << QString() << QByteArray("Range: bytes=ab-\r\n") << 200 << 0 << kSize << QByteArray();
        QTest::newRow("no numbers: whole body")
            << QString() << QByteArray("Range: bytes=-\r\n") << 200 << 0 << kSize << QByteArray();
        QTest::newRow("If-Range we cannot match: whole body")
            << QString() << QByteArray("Range: bytes=1000-\r\nIf-Range: \"x\"\r\n") << 200 << 0
            << kSize << QByteArray();
    }
    void range() {
        QFETCH(QString, query);
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        QFETCH(int, first);
        QFETCH(int, length);
        QFETCH(QByteArray, contentRange);
        const QByteArray answer = RawGet(
            0, "/" + kPath.toUtf8() + (query.isEmpty() ? "" : "?" + query.toUtf8()), headers);
        const int headEnd = answer.indexOf("\r\n\r\n");
        QVERIFY2(headEnd > 0, answer.left(200).constData());
        const QByteArray head = answer.left(headEnd + 2);
        QVERIFY2(head.startsWith("HTTP/1.1 " + QByteArray::number(status)), head.constData());
        auto header = [&](const QByteArray &name) {
            const int at = head.indexOf("\r\n" + name + ": ");
            return at < 0 ? QByteArray()
                          : head.mid(at + name.size() + 4)
                                .left(head.indexOf("\r\n", at + 2) - (at + name.size() + 4));
        };
        QCOMPARE(header("Content-Range"), contentRange);
        if (status == 416)
            return;
        const int offset = query.contains("bytes=1000") ? 1000 : 0;
        QCOMPARE(header("Content-Length").toInt(), length);
        QCOMPARE(header("Accept-Ranges"), QByteArray("bytes"));
        QVERIFY(answer.mid(headEnd + 4) == m_media.mid(offset + first, length));
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        const QJsonObject e = LastLogFor(kMediaPath);
        QCOMPARE(e.value("status").toInt(), status);
        QCOMPARE(e.value("bytes").toInt(), length);
        QCOMPARE(e.value("range").toString().toUtf8(), headers.mid(7, headers.indexOf("\r\n") - 7));
    }

    // The same through Qt's client, which sends Range as players do, and for a HEAD request.
    void rangeThroughAClient() {
        QNetworkRequest r(m_svc->DownloadUrl(1, kPath, ""));
        r.setRawHeader("Range", "bytes=250000-");
        const Fetched f = m_svc->Fetch(r);
        QCOMPARE(f.error, QNetworkReply::NoError);
        QCOMPARE(f.status, 206);
        QVERIFY(f.body == m_media.mid(250000));
        QCOMPARE(f.Header("Content-Range"),
                 "bytes 250000-" + QByteArray::number(kSize - 1) + "/" + QByteArray::number(kSize));

        r.setRawHeader("Range", "bytes=10-19");
        const Fetched head = m_svc->Fetch(r, "HEAD");
        QCOMPARE(head.status, 206);
        QVERIFY(head.body.isEmpty());
        QCOMPARE(head.Header("Content-Length"), QByteArray("10"));
        QCOMPARE(head.Header("Content-Range"), "bytes 10-19/" + QByteArray::number(kSize));
    }

    // Faults shape a ranged answer as they shape any other: a status replaces it, a server that
    // ignores offsets sends the whole file with 200 and no word of ranges, and a cut answer
    // promises the part it was asked for, then breaks.
    void rangeWithFaults() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"times":1,"status":503},)"
                                R"({"times":1,"ignoreBytes":true},)"
                                R"({"times":1,"closeAfterBytes":500}]})"),
                 200);
        const QByteArray range = "Range: bytes=1000-\r\n";
        const QByteArray target = "/" + kPath.toUtf8() + "?" + PlaybackQuery(0).toUtf8();
        QVERIFY(RawGet(0, target, range).startsWith("HTTP/1.1 503"));

        const QByteArray whole = RawGet(0, target, range);
        const int wholeEnd = whole.indexOf("\r\n\r\n");
        QVERIFY(whole.startsWith("HTTP/1.1 200"));
        QVERIFY(!whole.left(wholeEnd).contains("Content-Range"));
        QVERIFY(!whole.left(wholeEnd).contains("Accept-Ranges"));
        QVERIFY(whole.mid(wholeEnd + 4) == m_media);

        const QByteArray cut = RawGet(0, target, range);
        const int cutEnd = cut.indexOf("\r\n\r\n");
        QVERIFY(cut.startsWith("HTTP/1.1 206"));
        QVERIFY(cut.left(cutEnd).contains("Content-Length: " + QByteArray::number(kSize - 1000)));
        QVERIFY(cut.mid(cutEnd + 4) == m_media.mid(1000, 500));

        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 3);
        const QList<QJsonObject> log = m_svc->LogFor(kMediaPath);
        QCOMPARE(log[0].value("status").toInt(), 503);
        QCOMPARE(log[1].value("fault").toString(), QString("bytes ignored"));
        QCOMPARE(log[2].value("bytes").toInt(), 500);
        for (const QJsonObject &e : log)
            QCOMPARE(e.value("range").toString(), QString("bytes=1000-"));
    }

    // A player that seeks leaves the answer it was reading and asks for the new place; each
    // ranged answer is throttled from its own start, by its own bytes.
    void seekLikeAPlayer() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"throttleBps":100000}]})"), 200);
        QNetworkRequest r(m_svc->DownloadUrl(0, kPath, ""));
        r.setRawHeader("Range", "bytes=0-");
        std::unique_ptr<QNetworkReply> first(m_svc->Network().get(r));
        QTRY_VERIFY(first->bytesAvailable() >= 10000);
        QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        first->abort();

        r.setRawHeader("Range", "bytes=260000-");
        QElapsedTimer t;
        t.start();
        const Fetched far = m_svc->Fetch(r);
        QCOMPARE(far.status, 206);
        QVERIFY(far.body == m_media.mid(260000));
        QVERIFY2(t.elapsed() >= 300, qPrintable(QString::number(t.elapsed()))); // 40 kB at 100 kB/s

        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 2);
        const QList<QJsonObject> log = m_svc->LogFor(kMediaPath);
        QCOMPARE(log[0].value("clientGone").toBool(), true);
        QVERIFY(log[0].value("bytes").toInt() < kSize);
        QCOMPARE(log[1].value("bytes").toInt(), kSize - 260000);
        QCOMPARE(log[1].value("fault").toString(), QString("throttle 100000 B/s"));
    }

    void badOffset_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("beyond the end") << PlaybackQuery(kSize + 1) << 416;
        QTest::newRow("negative") << QString("bytes=-5&r=0&f=3&v=33") << 400;
        QTest::newRow("not a number") << QString("r=0&f=3&v=33&bytes=12ab") << 400;
        QTest::newRow("empty") << QString("r=0&f=3&v=33&bytes=") << 400;
    }
    void badOffset() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QCOMPARE(m_svc->Get(m_svc->DownloadUrl(0, kPath, query)).status, status);
    }

    void statusFault_data() {
        QTest::addColumn<int>("status");
        for (int s : {400, 404, 498, 499, 500, 501, 503, 580, 581, 582, 583, 584})
            QTest::newRow(qPrintable(QString::number(s))) << s;
    }
    void statusFault() {
        QFETCH(int, status);
        QCOMPARE(m_svc->Control(QString(R"({"faults":[{"status":%1}]})").arg(status).toUtf8()),
                 200);
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)));
        QCOMPARE(f.status, status);
        QVERIFY(f.error != QNetworkReply::NoError);
        QVERIFY(!f.body.contains(m_media.left(64)));
        QTRY_COMPARE(LastLogFor(kMediaPath).value("status").toInt(), status);
        QCOMPARE(LastLogFor(kMediaPath).value("fault").toString(),
                 "status " + QString::number(status));
    }

    // The queue worker reads the next server from the status (300 + N); the Location names it too.
    void redirect() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"server":0,"redirectTo":2}]})"), 200);
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(0, kPath, QueueQuery(7)));
        QCOMPARE(f.status, 302);
        QCOMPARE(QUrl::fromEncoded(f.location), m_svc->DownloadUrl(2, kPath, QueueQuery(7)));
        const Fetched next = m_svc->Get(QUrl::fromEncoded(f.location));
        QCOMPARE(next.status, 200);
        QVERIFY(next.body == m_media.mid(7));
    }

    // "The server answers 302 and the transfer then breaks": the head names the next server,
    // then the connection closes before the promised body is complete.
    void redirectThenBreak_data() {
        QTest::addColumn<int>("cutAfter");
        QTest::newRow("at once") << 0;
        QTest::newRow("after 10 bytes") << 10;
    }
    void redirectThenBreak() {
        QFETCH(int, cutAfter);
        QCOMPARE(m_svc->Control(QString(R"({"faults":[{"redirectTo":2,"closeAfterBytes":%1}]})")
                                    .arg(cutAfter)
                                    .toUtf8()),
                 200);
        const QByteArray target = "/" + kPath.toUtf8() + "?" + QueueQuery(0, 1).toUtf8();
        const QByteArray answer = RawGet(0, target);
        const int headEnd = answer.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        QVERIFY(answer.startsWith("HTTP/1.1 302"));
        QVERIFY(answer.left(headEnd).contains(
            "Location: " + m_svc->DownloadUrl(2, kPath, QueueQuery(0, 1)).toEncoded()));
        const int promised =
            answer.mid(answer.indexOf("Content-Length: ") + 16).split('\r')[0].toInt();
        QCOMPARE(answer.size() - headEnd - 4, cutAfter);
        QVERIFY(promised > cutAfter);
        QTRY_COMPARE(LastLogFor(kMediaPath).value("status").toInt(), 302);
        QCOMPARE(LastLogFor(kMediaPath).value("bytes").toInt(), cutAfter);
    }

    // Which requests a fault takes: by server, file, attempt, scheme, and for how many uses.
    void faultMatching_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QList<int>>("servers");
        QTest::addColumn<QList<int>>("attempts");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<int>>("statuses");
        const QString low = "5f01abL.lumo";
        QTest::newRow("by server")
            << QByteArray(R"({"server":1,"status":500})") << QList<int>{0, 1, 13}
            << QList<int>{0, 0, 0} << QStringList{kFile, kFile, kFile} << QList<int>{200, 500, 200};
        QTest::newRow("by attempt")
            << QByteArray(R"({"attempt":1,"status":404})") << QList<int>{0, 0, 0}
            << QList<int>{0, 1, 2} << QStringList{kFile, kFile, kFile} << QList<int>{200, 404, 200};
        QTest::newRow("by file") << QByteArray(R"({"file":"5f01abL.lumo","status":584})")
                                 << QList<int>{0, 0} << QList<int>{0, 0} << QStringList{kFile, low}
                                 << QList<int>{200, 584};
        QTest::newRow("twice") << QByteArray(R"({"times":2,"status":583})") << QList<int>{0, 1, 2}
                               << QList<int>{0, 0, 0} << QStringList{kFile, kFile, kFile}
                               << QList<int>{583, 583, 200};
        QTest::newRow("plain http only")
            << QByteArray(R"({"scheme":"https","status":500})") << QList<int>{0} << QList<int>{0}
            << QStringList{kFile} << QList<int>{200};
    }
    void faultMatching() {
        QFETCH(QByteArray, fault);
        QFETCH(QList<int>, servers);
        QFETCH(QList<int>, attempts);
        QFETCH(QStringList, files);
        QFETCH(QList<int>, statuses);
        QCOMPARE(m_svc->Control("{\"faults\":[" + fault + "]}"), 200);
        for (int i = 0; i < servers.size(); ++i) {
            const QString path = kLid + "/" + kCid + "/" + files[i];
            const Fetched f =
                m_svc->Get(m_svc->DownloadUrl(servers[i], path, PlaybackQuery(0, attempts[i])));
            QVERIFY2(f.status == statuses[i],
                     qPrintable(QString("request %1: %2").arg(i).arg(f.status)));
        }
    }

    // The first matching fault wins; a used-up fault gives way to the next.
    void faultOrder() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"times":1,"status":500},{"status":404}]})"), 200);
        QCOMPARE(m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0))).status, 500);
        QCOMPARE(m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0))).status, 404);
        QCOMPARE(m_svc->Rules().value("faults").toArray().size(), 1);
    }

    // The head promises the whole rest of the file; the connection ends after K body bytes.
    // Read from a plain socket: Qt 5.15 may report such a cut answer as finished without error,
    // depending on when it notices the close, so only the byte count tells a client the truth.
    void closeAfterBytes() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"closeAfterBytes":70000,"times":1}]})"), 200);
        const QByteArray answer =
            RawGet(0, "/" + kPath.toUtf8() + "?" + PlaybackQuery(100).toUtf8());
        const int headEnd = answer.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        const QByteArray head = answer.left(headEnd);
        QVERIFY(head.startsWith("HTTP/1.1 200"));
        QVERIFY(head.contains("Content-Length: " + QByteArray::number(kSize - 100)));
        QVERIFY(answer.mid(headEnd + 4) == m_media.mid(100, 70000));
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        QCOMPARE(LastLogFor(kMediaPath).value("bytes").toInt(), 70000);
        QCOMPARE(LastLogFor(kMediaPath).value("clientGone").toBool(), false);
    }

    // A server that ignores bytes= (as a cache that drops the query string does) answers with
    // the whole file and says so in its length; once, then the file from the offset again.
    void ignoreBytes() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"ignoreBytes":true,"times":1}]})"), 200);
        const Fetched whole = m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(1000)));
        QCOMPARE(whole.status, 200);
        QVERIFY(whole.body == m_media);
        const Fetched rest = m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(1000)));
        QVERIFY(rest.body == m_media.mid(1000));
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 2);
        QCOMPARE(m_svc->LogFor(kMediaPath).first().value("fault").toString(),
                 QString("bytes ignored"));
        QCOMPARE(m_svc->LogFor(kMediaPath).first().value("bytes").toInt(), kSize);
    }

    // A stalled answer sends its head and K bytes, then nothing, until the client gives up.
    void stallUntilTheClientGivesUp() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"stallAfterBytes":5000}]})"), 200);
        QNetworkRequest r(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)));
        r.setTransferTimeout(500);
        const Fetched f = m_svc->Fetch(r);
        QVERIFY(f.finished);
        QCOMPARE(f.error, QNetworkReply::OperationCanceledError);
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        QCOMPARE(LastLogFor(kMediaPath).value("bytes").toInt(), 5000);
        QCOMPARE(LastLogFor(kMediaPath).value("clientGone").toBool(), true);
    }

    // A delayed answer arrives whole, and not before its delay.
    void delay() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"delayMs":300}]})"), 200);
        QElapsedTimer t;
        t.start();
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)));
        QVERIFY(t.elapsed() >= 300);
        QCOMPARE(f.status, 200);
        QCOMPARE(f.body.size(), kSize);
    }

    void clientLeavesDuringDelay() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"delayMs":60000}]})"), 200);
        QNetworkRequest r(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)));
        r.setTransferTimeout(300);
        QCOMPARE(m_svc->Fetch(r).error, QNetworkReply::OperationCanceledError);
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 1);
        QCOMPARE(LastLogFor(kMediaPath).value("status").toInt(), 0);
        QCOMPARE(LastLogFor(kMediaPath).value("clientGone").toBool(), true);
    }

    // Throttled, the answer is still exact; it cannot come faster than the rate allows.
    void throttle() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"throttleBps":1000000}]})"), 200);
        QElapsedTimer t;
        t.start();
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0)));
        QVERIFY(f.body == m_media);
        QVERIFY2(t.elapsed() >= 200, qPrintable(QString::number(t.elapsed()))); // 300 kB at 1 MB/s
        QTRY_COMPARE(LastLogFor(kMediaPath).value("fault").toString(),
                     QString("throttle 1000000 B/s"));
    }

    void tlsUntrustedIsRefused() {
        const Fetched f = m_svc->Get(m_svc->DownloadUrl(13, kPath, QueueQuery(0, 1), "https"));
        QCOMPARE(f.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(f.body.isEmpty());
        QTRY_VERIFY(!m_svc->Log().isEmpty());
        const QJsonObject e = m_svc->Log().last();
        QCOMPARE(e.value("scheme").toString(), QString("https"));
        QCOMPARE(e.value("serverNumber").toInt(), 13);
        QCOMPARE(e.value("status").toInt(), 0);
        QVERIFY(e.value("error").toString().startsWith("TLS handshake failed"));
    }

    // With the service's certificate trusted, the same address serves the file over TLS.
    void tlsTrusted() {
        const auto certs = QSslCertificate::fromPath(m_svc->Dir() + "/cert.pem");
        QCOMPARE(certs.size(), 1);
        QNetworkRequest r(m_svc->DownloadUrl(13, kPath, QueueQuery(1000, 1), "https"));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(certs);
        r.setSslConfiguration(tls);
        const Fetched f = m_svc->Fetch(r);
        QCOMPARE(f.error, QNetworkReply::NoError);
        QVERIFY(f.body == m_media.mid(1000));
        QTRY_COMPARE(LastLogFor(kMediaPath).value("scheme").toString(), QString("https"));
    }

    // Faults can be limited to TLS requests, as the queue worker's odd attempts are.
    void faultByScheme() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"scheme":"https","status":503}]})"), 200);
        QNetworkRequest r(m_svc->DownloadUrl(0, kPath, QueueQuery(0, 1), "https"));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(m_svc->Dir() + "/cert.pem"));
        r.setSslConfiguration(tls);
        QCOMPARE(m_svc->Fetch(r).status, 503);
        QCOMPARE(m_svc->Get(m_svc->DownloadUrl(0, kPath, QueueQuery(0, 2))).status, 200);
    }

    // Ending the service does not wait for a transfer that hangs.
    void stopsWhileStalled() {
        QCOMPARE(m_svc->Control(R"({"faults":[{"stallAfterBytes":0}]})"), 200);
        QNetworkReply *reply =
            m_svc->Network().get(QNetworkRequest(m_svc->DownloadUrl(0, kPath, PlaybackQuery(0))));
        QTRY_COMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(m_svc->Stop(), 0);
        QTRY_VERIFY(reply->isFinished());
        // (Qt may call a cut answer finished without error; the missing bytes still show it.)
        QVERIFY(reply->error() != QNetworkReply::NoError || reply->readAll().size() < kSize);
        delete reply;
    }

    void parallelDownloads() {
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 12; ++i)
            replies << m_svc->Network().get(
                QNetworkRequest(m_svc->DownloadUrl(i % 3, kPath, PlaybackQuery(i * 1000, i))));
        for (int i = 0; i < replies.size(); ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(replies[i]->isFinished(), 20000);
            QCOMPARE(replies[i]->error(), QNetworkReply::NoError);
            QVERIFY(replies[i]->readAll() == m_media.mid(i * 1000));
            delete replies[i];
        }
        QTRY_COMPARE(m_svc->LogFor(kMediaPath).size(), 12);
    }
};

KORVANE_TEST_MAIN(tst_ContentServer)
#include "tst_ContentServer.moc"
