/*
 * Asks the system to keep the display on and gives that request back, with one body per platform
 * chosen at compile time. Create yields an id that the caller keeps and later passes to Release;
 * no state is held here. Off macOS the id is the cookie of the session bus's screen saver service,
 * and failures are mapped to the same result codes.
 */
#include "app/DisplaySleep.h"

#if defined(Q_OS_MACOS)
#include <IOKit/pwr_mgt/IOPMLib.h>
#else
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#endif

QString const DisplaySleep::kNoDisplaySleep = QStringLiteral("NoDisplaySleepAssertion");

#if defined(Q_OS_MACOS)

int DisplaySleep::Create(QString const &type, int level, QString const &reason, Id *id) {
    CFStringRef cfType = type.toCFString();
    CFStringRef cfReason = reason.toCFString();
    IOPMAssertionID assertion = 0;
    IOReturn const result =
        IOPMAssertionCreateWithName(cfType, IOPMAssertionLevel(level), cfReason, &assertion);
    // toCFString hands over ownership, so both strings are released here whether or not the
    // assertion was made.
    CFRelease(cfType);
    CFRelease(cfReason);
    // On failure *id keeps its old value, so the caller must look at the result before using it.
    if (result == kIOReturnSuccess)
        *id = assertion;
    return int(result);
}

int DisplaySleep::Release(Id id) {
    return int(IOPMAssertionRelease(IOPMAssertionID(id)));
}

#else

namespace {
QString const kService = QStringLiteral("org.freedesktop.ScreenSaver");
QString const kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// A screen saver that does not answer within this must not freeze the window.
constexpr int kCallTimeoutMs = 1000;

// The session bus when it is there and offers the screen saver.
bool Offered(QDBusConnection const &bus) {
    // interface() can be null, so it is tested before it is used below.
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusReply<bool> const registered = bus.interface()->isServiceRegistered(kService);
    return registered.isValid() && registered.value();
}
} // namespace

// kUnsupported means that nothing was asked of the screen saver; kError means that it was asked
// and gave no usable cookie.
int DisplaySleep::Create(QString const &type, int level, QString const &reason, Id *id) {
    // Inhibiting the screen saver is the only kind of assertion this desktop offers.
    if (type != kNoDisplaySleep || level != kLevelOn)
        return kUnsupported;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!Offered(bus))
        return kUnsupported;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    // Blocks the calling thread for at most 1000 ms. A timeout, a D-Bus error and a reply that is
    // not a uint all leave the cookie invalid.
    QDBusReply<uint> const cookie = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!cookie.isValid())
        return kError;
    *id = cookie.value();
    return kSuccess;
}

int DisplaySleep::Release(Id id) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return kUnsupported;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << uint(id);
    QDBusMessage const reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A call that times out also comes back as an error message, so it counts as kError.
    return reply.type() == QDBusMessage::ErrorMessage ? kError : kSuccess;
}

#endif
