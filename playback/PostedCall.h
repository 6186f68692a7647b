// A function run on another object's thread through that thread's event queue, like a functor
// posted with QMetaObject::invokeMethod, but ordered for ThreadSanitizer (see ThreadOrder): what
// the poster did before Post happens before the function runs. Receivers run it from their
// customEvent with Run.
#pragma once

#include <functional>

#include <QEvent>
#include <QObject>

class PostedCall : public QEvent {
public:
    // Any thread: queues f to run on target's thread.
    static void Post(QObject *target, std::function<void()> f);
    // Any thread other than target's: queues f and waits until it has run.
    static void PostAndWait(QObject *target, std::function<void()> f);
    // The target's thread, from customEvent: runs the call when e is one; false otherwise.
    static bool Run(QEvent *e);

private:
    explicit PostedCall(std::function<void()> f);
    static QEvent::Type Kind();

    std::function<void()> m_call;
};

// A plain object that runs the calls posted to it, on the thread that made it.
class PostedCallTarget : public QObject {
protected:
    void customEvent(QEvent *e) override;
};
