/*
 * Checks that the English catalogue loads from the resources built into the program and that the
 * publisher id is 24 bytes long.
 */
#include <QFile>
#include <QTranslator>

#include "common/TestSupport.h"
#include "BuildSettings.h"

class tst_Smoke : public QObject {
    Q_OBJECT
private slots:
    void catalogueEmbedded() {
        QTranslator t;
        QVERIFY(t.load(":/qm/English"));
        QCOMPARE(t.translate("QObject", "direction"), QStringLiteral("ltr"));
    }
    void publisherId() { QCOMPARE(qstrlen(BuildSettings::kPublisherId), 24u); }
};

KORVANE_TEST_MAIN(tst_Smoke)
#include "tst_Smoke.moc"
