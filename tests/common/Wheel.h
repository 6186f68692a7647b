// The mouse wheel as a learner turns it: the event goes to the widget under the pointer as one
// that came from the system, so Qt passes it on to the parents until one takes it.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace TestWheel {

// The widget of window's tree under a point of window.
inline QWidget *Under(QWidget *window, QPoint const &at) {
    QWidget *target = window->childAt(at);
    return target ? target : window;
}

// One notch (120 eighths of a degree) per step, down for negative steps, at a point of window.
inline void Turn(QWidget *window, QPoint const &at, int steps) {
    QWidget *target = Under(window, at);
    QPoint const local = target->mapFrom(window, at);
    QPoint const global = window->mapToGlobal(at);
    QWheelEvent wheel(QPointF(local), QPointF(global), QPoint(), QPoint(0, steps * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Straight to notify, as Qt's own key clicks go: sendEvent would mark it as the program's.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

// steps notches one at a time, as a wheel gives them.
inline void Notches(QWidget *window, QPoint const &at, int steps) {
    for (int i = 0; i < qAbs(steps); ++i)
        Turn(window, at, steps < 0 ? -1 : 1);
}

} // namespace TestWheel
