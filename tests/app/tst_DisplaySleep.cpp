// The display-sleep layer on Linux: the screen saver's inhibition over a private session bus.
#include "common/FakeScreenSaver.h"
#include "common/TestSupport.h"
#include "app/DisplaySleep.h"

// One m_saver serves the whole run, and Qt Test calls the slots in declaration order, so a screen
// saver offered in one test is still there in the next.
class tst_DisplaySleep : public QObject {
    Q_OBJECT
    FakeScreenSaver m_saver;

private slots:
    // Skipping here skips every test of the class, since none can run without the private bus.
    void initTestCase() {
        if (!m_saver.StartBus())
            QSKIP("no dbus-daemon to run a private session bus");
    }

    // The order matters: the bus has no screen saver until offered.
    void nothingWithoutScreenSaver() {
        // A non-zero start value shows that a refused Create leaves the caller's id untouched.
        DisplaySleep::Id id = 77;
        QCOMPARE(
            DisplaySleep::Create(DisplaySleep::kNoDisplaySleep, DisplaySleep::kLevelOn, "why", &id),
            DisplaySleep::kUnsupported);
        QCOMPARE(id, DisplaySleep::Id(77));
    }

    void createAndRelease() {
        QVERIFY(m_saver.Offer());
        DisplaySleep::Id first = 0;
        DisplaySleep::Id second = 0;
        QCOMPARE(DisplaySleep::Create(DisplaySleep::kNoDisplaySleep, DisplaySleep::kLevelOn,
                                      "Palying Video", &first),
                 DisplaySleep::kSuccess);
        QCOMPARE(m_saver.LastReason(), QStringLiteral("Palying Video"));
        QCOMPARE(DisplaySleep::Create(DisplaySleep::kNoDisplaySleep, DisplaySleep::kLevelOn,
                                      "again", &second),
                 DisplaySleep::kSuccess);
        QVERIFY(first != second);
        // Each Create takes its own inhibition, even while one is held, and the ids handed out are
        // the very values the saver lists.
        QCOMPARE(m_saver.Held(), (QList<uint>{first, second}));

        QCOMPARE(DisplaySleep::Release(first), DisplaySleep::kSuccess);
        QCOMPARE(m_saver.Held(), QList<uint>{second});
        QCOMPARE(DisplaySleep::Release(first), DisplaySleep::kError); // already given back
        QCOMPARE(DisplaySleep::Release(second), DisplaySleep::kSuccess);
        QVERIFY(m_saver.Held().isEmpty());
    }

    // Each row changes one argument of the pair that createAndRelease gets accepted, so the
    // refusal comes from that argument alone.
    void otherAssertionsUnsupported_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("level");
        QTest::newRow("level off") << DisplaySleep::kNoDisplaySleep << 0;
        QTest::newRow("other type")
            << QStringLiteral("PreventUserIdleSystemSleep") << DisplaySleep::kLevelOn;
    }
    void otherAssertionsUnsupported() {
        QFETCH(QString, type);
        QFETCH(int, level);
        // Compared with a count taken beforehand because the shared saver has already served
        // createAndRelease; an equal count means the refusal never reached the bus.
        const int before = m_saver.Inhibits();
        DisplaySleep::Id id = 0;
        QCOMPARE(DisplaySleep::Create(type, level, "why", &id), DisplaySleep::kUnsupported);
        QCOMPARE(m_saver.Inhibits(), before);
    }
};

KORVANE_TEST_MAIN(tst_DisplaySleep)
#include "tst_DisplaySleep.moc"
