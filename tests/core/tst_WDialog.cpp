/*
 * Puts real WDialog objects through their public methods, their layout and synthetic input, then
 * compares geometry, texts and lifetime. Where a test needs buttons it adds them before calling
 * Message, whose second argument decides whether the dialog is shown at once. Dialogs expected to
 * delete themselves are made on the heap and watched through a QPointer, which turns null when the
 * object dies. One static helper reads the button row in layout order; the other turns screen
 * positions into mouse events for the drag test.
 */
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "common/TestSupport.h"
#include "core/WDialog.h"

// The message dialog: construction, buttons and their actions, messages, centring, dragging.
class tst_WDialog : public QObject {
    Q_OBJECT
private slots:
    void construction();
    // Qt Test pairs these by name: the slot ending in _data fills a table, and the slot without
    // the suffix runs once for each row.
    void buttons_data();
    void buttons();
    void message_data();
    void message();
    void messageReplacesBody();
    void dismissed_data();
    void dismissed();
    void centredOnParent();
    void drag_data();
    void drag();

private:
    static QList<QPushButton *> Buttons(WDialog *dialog);
    static void Mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button,
                      const QPoint &global);
};

// The order is that of the layout. An item that is no push button, a spacer for instance, would
// enter as null and still count in the list's size.
QList<QPushButton *> tst_WDialog::Buttons(WDialog *dialog) {
    QList<QPushButton *> buttons;
    const QLayout *row = dialog->findChild<QWidget *>("btns")->layout();
    for (int i = 0; i < row->count(); ++i)
        buttons << qobject_cast<QPushButton *>(row->itemAt(i)->widget());
    return buttons;
}

void tst_WDialog::Mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button,
                        const QPoint &global) {
    // Worked out anew for each event, because the dialog may have moved since the last one and the
    // same screen point then lies elsewhere in the target.
    const QPointF local = target->mapFromGlobal(global);
    // Qt's convention: a release no longer lists its button among those held, while a move names
    // no button of its own and reports only the held ones.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    // Delivered before the call returns, so the caller can read the dialog's position right away.
    QApplication::sendEvent(target, &e);
}

void tst_WDialog::construction() {
    WDialog dialog(nullptr);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.minimumSize(), QSize(330, 100));
    QCOMPARE(dialog.Head()->objectName(), QStringLiteral("head"));
    QVERIFY(dialog.Head()->isHidden());
    QVERIFY(dialog.findChild<QWidget *>("btns"));
    // Head, body, buttons; nothing between them.
    QCOMPARE(dialog.layout()->count(), 3);
    QCOMPARE(dialog.layout()->spacing(), 0);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins());
    QCOMPARE(dialog.layout()->itemAt(1)->widget(), dialog.Body());
    // A free dialog is left where the window system puts it.
    QVERIFY(!dialog.testAttribute(Qt::WA_Moved));
}

// The first column is the index into the button row, the second how often the action must have
// run.
void tst_WDialog::buttons_data() {
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("actions");
    QTest::newRow("cancel") << 0 << 0;
    QTest::newRow("act") << 1 << 1;
}

// A confirmation: cancelling button first, acting button second; each closes and deletes the
// dialog, only the second acts, and the action runs after the dialog closed.
void tst_WDialog::buttons() {
    QFETCH(int, pressed);
    QFETCH(int, actions);
    QPointer<WDialog> dialog = new WDialog(nullptr);
    int ran = 0;
    bool closedFirst = false;
    QCOMPARE(dialog->Button("Cancel", {}), dialog.data());
    dialog->Button("Reset DB", [&] {
        ++ran;
        // Also requires that the dialog still exists while the action runs: a null pointer would
        // leave the flag false.
        closedFirst = dialog && !dialog->isVisible();
    });
    dialog->Message("Reset Database?", true);
    QVERIFY(dialog->isVisible());

    const QList<QPushButton *> buttons = Buttons(dialog);
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->text(), QStringLiteral("Cancel"));
    QCOMPARE(buttons[1]->text(), QStringLiteral("Reset DB"));
    QCOMPARE(buttons[0]->geometry().top(), buttons[1]->geometry().top());
    // QRect::right() is the last pixel inside, hence the extra 1. A button at x 0 with width 100
    // has right() 99; a neighbour at 101 gives 101 - 99 - 1 = 1, a gap of one pixel.
    QCOMPARE(buttons[1]->geometry().left() - buttons[0]->geometry().right() - 1, 1);

    buttons[pressed]->click();
    QCOMPARE(ran, actions);
    // Hidden or already deleted are both accepted here; the wait at the end lets the event loop
    // run until the deletion has happened.
    QVERIFY(!dialog || !dialog->isVisible());
    if (actions)
        QVERIFY(closedFirst);
    QTRY_VERIFY(dialog.isNull());
}

void tst_WDialog::message_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("open");
    QTest::newRow("short, opened") << "Exam Active." << true;
    QTest::newRow("short, not opened") << "DbErr." << false;
    QTest::newRow("long, opened")
        << QString("A long notice that wraps over several lines of the dialog. ").repeated(8)
        << true;
}

void tst_WDialog::message() {
    QFETCH(QString, html);
    QFETCH(bool, open);
    WDialog dialog(nullptr);
    dialog.Button("OK");
    QCOMPARE(dialog.Message(html, open), &dialog);
    QCOMPARE(dialog.isVisible(), open);
    // The unopened case is shown only now, so that the size checks below apply to both cases.
    if (!open)
        dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QLabel *label = qobject_cast<QLabel *>(dialog.Body());
    QVERIFY(label);
    QCOMPARE(label->text(), "<div>" + html + "</div>");
    QVERIFY(label->wordWrap());
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(label->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(label->styleSheet(),
             QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    QVERIFY(label->height() >= 80);
    QVERIFY(dialog.height() >= 100);
    // The layout has no margins or spacing and the head is hidden, so the 40 pixels belong to the
    // button row: a label of 80 makes a dialog of 120.
    QCOMPARE(dialog.height(), label->height() + 40);
    QCOMPARE(dialog.minimumHeight(), dialog.maximumHeight());
    // The whole message is shown, however long.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
}

// The old body is gone as soon as Message returns, without a turn of the event loop, so a pointer
// from Body() must not be kept across that call.
void tst_WDialog::messageReplacesBody() {
    WDialog dialog(nullptr);
    QPointer<QWidget> placeholder = dialog.Body();
    dialog.Message("first", false);
    QVERIFY(placeholder.isNull());
    QPointer<QWidget> first = dialog.Body();
    dialog.Message("second", false);
    QVERIFY(first.isNull());
    QCOMPARE(dialog.layout()->count(), 3);
    QCOMPARE(dialog.layout()->itemAt(1)->widget(), dialog.Body());
}

void tst_WDialog::dismissed_data() {
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("parented");
    QTest::newRow("Escape") << true << false;
    QTest::newRow("Escape, window's notice") << true << true;
    QTest::newRow("closed by the window system") << false << false;
}

// A dialog put away without its buttons goes as well, rather than staying hidden until its
// parent (the main window) or the process ends. No action runs.
void tst_WDialog::dismissed() {
    QFETCH(bool, escape);
    QFETCH(bool, parented);
    QWidget window;
    // The parent outlives the wait below, so its destructor cannot be what deletes the dialog.
    QPointer<WDialog> dialog = new WDialog(parented ? &window : nullptr);
    int ran = 0;
    dialog->Button("Understand", [&ran] { ++ran; });
    dialog->Message("Rate Computation.", true);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    if (escape)
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
    else
        QVERIFY(dialog->close());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(ran, 0);
}

void tst_WDialog::centredOnParent() {
    QWidget window;
    window.setGeometry(200, 150, 800, 600);
    QWidget *inner = new QWidget(&window);
    inner->setGeometry(10, 10, 100, 100);
    WDialog *dialog = new WDialog(inner); // centred on the inner widget's window
    QVERIFY(dialog->testAttribute(Qt::WA_Moved));
    // The window's centre is (599, 449); centring on the inner widget would give (259, 209)
    // instead.
    QCOMPARE(dialog->geometry().center(), window.geometry().center());
    dialog->Message("Rate Computation.", false);
    // Checked again because Message sets the height anew, which would shift the centre if the
    // position stayed.
    QCOMPARE(dialog->geometry().center(), window.geometry().center());
}

void tst_WDialog::drag_data() {
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left") << int(Qt::LeftButton) << QPoint(35, -20);
    QTest::newRow("right") << int(Qt::RightButton) << QPoint();
    QTest::newRow("middle") << int(Qt::MiddleButton) << QPoint();
}

// Dragging by the body (the message label passes the mouse on to the dialog).
void tst_WDialog::drag() {
    QFETCH(int, buttonValue);
    const Qt::MouseButton button = Qt::MouseButton(buttonValue);
    QFETCH(QPoint, moved);
    WDialog dialog(nullptr);
    dialog.Button("OK");
    dialog.Message("Drag me.", false);
    dialog.move(300, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read after exposure, since the window system may have placed the window elsewhere than
    // asked.
    const QPoint start = dialog.pos();
    QWidget *body = dialog.Body();
    const QPoint grab = body->mapToGlobal(body->rect().center());

    Mouse(body, QEvent::MouseButtonPress, button, grab);
    Mouse(body, QEvent::MouseMove, button, grab + QPoint(20, -5));
    Mouse(body, QEvent::MouseMove, button, grab + QPoint(35, -20));
    // The offset counts from the press, not from the previous move: the left button ends at (35,
    // -20), not at the sum (55, -25).
    QCOMPARE(dialog.pos(), start + moved);
    Mouse(body, QEvent::MouseButtonRelease, button, grab + QPoint(35, -20));
    // After the release, moving the mouse leaves the dialog where it is.
    Mouse(body, QEvent::MouseMove, Qt::NoButton, grab + QPoint(90, 90));
    QCOMPARE(dialog.pos(), start + moved);
}

KORVANE_TEST_MAIN(tst_WDialog)
#include "tst_WDialog.moc"
