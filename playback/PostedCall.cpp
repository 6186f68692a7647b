/*
 * Carries a function inside an event of one registered type, by which the receiving thread tells
 * it from other events and runs it.
 */
#include "playback/PostedCall.h"

#include <future>

#include <QCoreApplication>

#include "playback/ThreadOrder.h"

QEvent::Type PostedCall::Kind() {
    static const QEvent::Type kind = QEvent::Type(QEvent::registerEventType());
    return kind;
}

PostedCall::PostedCall(std::function<void()> f) : QEvent(Kind()), m_call(std::move(f)) {}

void PostedCall::Post(QObject *target, std::function<void()> f) {
    auto *call = new PostedCall(std::move(f));
    // Comes before postEvent, which takes ownership: afterwards the receiver may already have run
    // and deleted the event.
    ThreadOrder::Release(call);
    QCoreApplication::postEvent(target, call);
}

void PostedCall::PostAndWait(QObject *target, std::function<void()> f) {
    std::promise<void> done;
    // Captures by reference, so this stack frame must outlive the call; the wait below ensures it.
    Post(target, [&done, &f] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

bool PostedCall::Run(QEvent *e) {
    ThreadOrder::Acquire(e); // before the first look at it; a no-op for other events
    if (e->type() != Kind())
        return false;
    static_cast<PostedCall *>(e)->m_call();
    return true;
}

void PostedCallTarget::customEvent(QEvent *e) {
    if (!PostedCall::Run(e))
        QObject::customEvent(e);
}
