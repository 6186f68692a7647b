/*
 * Checks how the two environment variables that redirect the course service and the download
 * servers are parsed and applied. The first two data-driven tests call the parsers directly, while
 * override() sets the variables and reads the resulting addresses through ServiceHosts and
 * DownloadAddress. The environment belongs to the whole process, so init() and cleanup() clear
 * both variables around each data row. The expected values without an override come from
 * BuildSettings, so the tests follow the configured build.
 */
#include <QtTest>

#include "BuildSettings.h"
#include "core/DownloadAddress.h"
#include "core/ServiceHosts.h"

// The run's override of where the course service and the download servers are: only loopback
// hosts pass, a bad value is refused with a sentence naming the variable, and without the
// variables the build settings hold.
class tst_ServiceHosts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void serviceHost_data();
    void serviceHost();
    void downloadPort_data();
    void downloadPort();
    void override_data();
    void override();
};

// Variables already set in the shell that starts the tests would otherwise change the expected
// results, above all in the "unset" row.
void tst_ServiceHosts::init() {
    qunsetenv(ServiceHosts::kServiceHostVariable);
    qunsetenv(ServiceHosts::kDownloadPortVariable);
}

// Clears again after the row, so the last values set do not outlive it.
void tst_ServiceHosts::cleanup() {
    init();
}

void tst_ServiceHosts::serviceHost_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("loopback") << "127.0.0.1:18080" << true;
    // Loopback is the whole 127 range, not one address, and 1 is the lowest port allowed.
    QTest::newRow("other loopback") << "127.3.4.5:1" << true;
    QTest::newRow("localhost") << "localhost:65535" << true;
    QTest::newRow("ipv6 loopback") << "[::1]:8080" << true;
    QTest::newRow("no port") << "127.0.0.1" << false;
    QTest::newRow("empty port") << "127.0.0.1:" << false;
    QTest::newRow("port zero") << "127.0.0.1:0" << false;
    QTest::newRow("port too big") << "127.0.0.1:65536" << false;
    // The number itself is in range; the sign alone makes the text invalid.
    QTest::newRow("signed port") << "127.0.0.1:+80" << false;
    QTest::newRow("no host") << ":18080" << false;
    QTest::newRow("outside host") << "10.0.0.1:18080" << false;
    QTest::newRow("name") << "example.org:443" << false;
    // Without brackets the text is itself a valid IPv6 address, so the port cannot be told from
    // it.
    QTest::newRow("ipv6 without brackets") << "::1:8080" << false;
    // The value is host and port alone, so a scheme or a path is refused even when the host is
    // loopback.
    QTest::newRow("url") << "http://127.0.0.1:18080" << false;
    QTest::newRow("path") << "127.0.0.1:18080/x" << false;
}

void tst_ServiceHosts::serviceHost() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QString error;
    QCOMPARE(ServiceHosts::ParseServiceHost(text, &error), ok);
    if (!ok)
        QVERIFY2(error.contains(ServiceHosts::kServiceHostVariable), qPrintable(error));
}

void tst_ServiceHosts::downloadPort_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("ok");
    QTest::newRow("loopback hosts") << "40001"
                                    << "127.0.0.1" << true;
    QTest::newRow("zero") << "0"
                          << "127.0.0.1" << false;
    QTest::newRow("too big") << "70000"
                             << "127.0.0.1" << false;
    QTest::newRow("not a number") << "80a"
                                  << "127.0.0.1" << false;
    QTest::newRow("hosts elsewhere") << "40001"
                                     << "dl" << false;
    QTest::newRow("public hosts") << "40001"
                                  << "10.0.0." << false;
}

void tst_ServiceHosts::downloadPort() {
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(bool, ok);
    QString error;
    QCOMPARE(ServiceHosts::ParseDownloadPort(text, prefix, &error), ok);
    if (!ok)
        QVERIFY2(error.contains(ServiceHosts::kDownloadPortVariable), qPrintable(error));
}

void tst_ServiceHosts::override_data() {
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("refused");
    const QString builtHost = QString::fromUtf8(BuildSettings::kServiceHost);
    const QString builtSuffix = QString::fromUtf8(BuildSettings::kDownloadHostSuffix);
    QTest::newRow("unset") << QByteArray() << QByteArray() << builtHost << builtSuffix << false;
    QTest::newRow("both") << QByteArray("127.0.0.1:40000") << QByteArray("40001")
                          << "127.0.0.1:40000"
                          << ":40001" << false;
    QTest::newRow("service only") << QByteArray("localhost:40000") << QByteArray()
                                  << "localhost:40000" << builtSuffix << false;
    // A bad value never takes effect, and the player is told to refuse to start.
    QTest::newRow("bad host") << QByteArray("192.168.1.2:80") << QByteArray("40001") << builtHost
                              << ":40001" << true;
    // The two variables are judged separately: the good host takes effect while the bad port falls
    // back to the built-in suffix. One bad value is enough for an error.
    QTest::newRow("bad port") << QByteArray("127.0.0.1:40000") << QByteArray("-1")
                              << "127.0.0.1:40000" << builtSuffix << true;
}

void tst_ServiceHosts::override() {
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, port);
    QFETCH(QString, service);
    QFETCH(QString, suffix);
    QFETCH(bool, refused);
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // text.
    if (!host.isEmpty())
        qputenv(ServiceHosts::kServiceHostVariable, host);
    if (!port.isEmpty())
        qputenv(ServiceHosts::kDownloadPortVariable, port);
    // The rows run in one process with different values, so the answers must follow the
    // environment at the time of the call and not a value kept from an earlier one.
    QCOMPARE(ServiceHosts::Service(), service);
    QCOMPARE(ServiceHosts::DownloadSuffix(), suffix);
    // Download addresses must pick up the same suffix, so an override reaches both ways of asking.
    QCOMPARE(DownloadAddress::Host(1),
             QString::fromUtf8(BuildSettings::kDownloadHostPrefix) + QLatin1Char('1') + suffix);
    QCOMPARE(ServiceHosts::OverrideError().isEmpty(), !refused);
}

QTEST_GUILESS_MAIN(tst_ServiceHosts)
#include "tst_ServiceHosts.moc"
