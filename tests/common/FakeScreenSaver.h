// A private session bus (its own dbus-daemon) with a screen saver of the test's own on it, so
// display-sleep inhibition is tested without a desktop. Create after the application object and
// before anything in the process touches the session bus.
#pragma once

#include <mutex>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

// The bus delivers calls in the thread of the object that serves them; a thread of its own lets
// the test's thread make blocking calls to it.
class FakeScreenSaver : public QDBusVirtualObject {
public:
    ~FakeScreenSaver() override {
        if (m_thread.isRunning()) {
            QDBusConnection::disconnectFromBus(QStringLiteral("saver"));
            m_thread.quit();
            m_thread.wait();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    // Starts the bus and points this process's session bus at it; false when there is no
    // dbus-daemon.
    bool StartBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return false;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
            return false;
        const QByteArray address = m_daemon.readLine().trimmed();
        if (address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_address = QString::fromUtf8(address);
        return QDBusConnection::sessionBus().isConnected();
    }

    // Offers the screen saver on the bus, from a connection of its own.
    bool Offer() {
        m_thread.start();
        moveToThread(&m_thread);
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("saver"));
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this) &&
               bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    // Cookies handed out and not yet given back.
    QList<uint> Held() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    int Inhibits() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inhibits;
    }
    QString LastReason() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reason;
    }

    // Called on the bus's own thread.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        std::lock_guard<std::mutex> lock(m_lock);
        if (message.member() == QLatin1String("Inhibit") && message.arguments().size() == 2) {
            ++m_inhibits;
            m_reason = message.arguments().at(1).toString();
            m_held.append(++m_next);
            connection.send(message.createReply(QVariant::fromValue(m_next)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && message.arguments().size() == 1) {
            if (!m_held.removeOne(message.arguments().at(0).toUInt())) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                         QStringLiteral("unknown cookie")));
                return true;
            }
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString &) const override { return QString(); }

private:
    QThread m_thread;
    QProcess m_daemon;
    QString m_address;
    mutable std::mutex m_lock; // a standard lock, so the race detector sees it
    QList<uint> m_held;
    uint m_next = 0;
    int m_inhibits = 0;
    QString m_reason;
};
