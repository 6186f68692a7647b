/*
 * Checks how CourseFolder names and measures media files, removes them and builds picture paths.
 * Qt Test calls init() before each test function and each data row, so a run starts in an empty
 * temporary directory and cannot see files left by another. The tests put files of a chosen length
 * there with Write() and then ask a CourseFolder on the same directory about them. The content is
 * filler, since the checks look at names and lengths.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/TestSupport.h"
#include "core/CourseFolder.h"

using Variant = CourseFolder::Variant;
// Registers Variant with Qt's meta-type system, through which addColumn and QFETCH carry the
// variant column.
Q_DECLARE_METATYPE(CourseFolder::Variant)

class tst_CourseFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void names();
    void variant_data();
    void variant();
    void removesBothVariants();
    void pictures_data();
    void pictures();

private:
    void Write(const QString &name, int bytes);
    std::unique_ptr<QTemporaryDir> m_dir;
    const QByteArray m_mid = QByteArray::fromHex("5f01ab");
};

void tst_CourseFolder::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory and
    // the files in it.
    m_dir = std::make_unique<QTemporaryDir>(TestSupport::TempRoot() + "/course-XXXXXX");
    QVERIFY(m_dir->isValid());
}

void tst_CourseFolder::Write(const QString &name, int bytes) {
    // WriteOnly truncates, so a second Write to the same name sets the length instead of adding to
    // it. The file is flushed and closed when f goes out of scope, so its full length can be read
    // right after the call.
    QFile f(QDir(m_dir->path()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

void tst_CourseFolder::names() {
    QCOMPARE(CourseFolder::MediaFileName(m_mid, Variant::Normal), QStringLiteral("5f01ab.lumo"));
    QCOMPARE(CourseFolder::MediaFileName(m_mid, Variant::Low), QStringLiteral("5f01abL.lumo"));
    // The leading zero byte must keep both its digits: 12 bytes give 24 lower-case hex digits.
    const QByteArray full = QByteArray::fromHex("00a1b2c3d4e5f60718293a4b");
    QCOMPARE(CourseFolder::MediaFileName(full, Variant::Normal),
             QStringLiteral("00a1b2c3d4e5f60718293a4b.lumo"));
    const CourseFolder folder(m_dir->path());
    QCOMPARE(folder.MediaPath(m_mid, Variant::Low), m_dir->path() + "/5f01abL.lumo");
}

void tst_CourseFolder::variant_data() {
    QTest::addColumn<bool>("vlow");
    QTest::addColumn<qint64>("normal");
    QTest::addColumn<qint64>("low");
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    // A low size of 0 means there is no low file, so Normal is expected although vlow is on.
    QTest::newRow("no low file, vlow on")
        << true << 1000ll << 0ll << Variant::Normal << "5f01ab.lumo" << 1000ll;
    QTest::newRow("low file, vlow on")
        << true << 1000ll << 400ll << Variant::Low << "5f01abL.lumo" << 400ll;
    QTest::newRow("low file, vlow off")
        << false << 1000ll << 400ll << Variant::Normal << "5f01ab.lumo" << 1000ll;
}

void tst_CourseFolder::variant() {
    QFETCH(bool, vlow);
    QFETCH(qint64, normal);
    QFETCH(qint64, low);
    QFETCH(Variant, variant);
    QFETCH(QString, file);
    QFETCH(qint64, size);
    const Variant chosen = CourseFolder::ChooseVariant(vlow, low);
    QCOMPARE(chosen, variant);
    QCOMPARE(CourseFolder::MediaFileName(m_mid, chosen), file);
    QCOMPARE(CourseFolder::VariantSize(chosen, normal, low), size);

    const CourseFolder folder(m_dir->path());
    QVERIFY(!folder.IsComplete(m_mid, chosen, size));
    QVERIFY(!folder.IsComplete(m_mid, chosen, 0)); // missing is never complete
    // For a size of 400 the three writes leave 399, 400 and 407 bytes: one byte short is
    // incomplete, the exact length is enough.
    Write(file, int(size) - 1);
    QCOMPARE(folder.StoredLength(m_mid, chosen), size - 1);
    QVERIFY(!folder.IsComplete(m_mid, chosen, size));
    Write(file, int(size));
    QVERIFY(folder.IsComplete(m_mid, chosen, size));
    Write(file, int(size) + 7); // longer counts as complete too
    QVERIFY(folder.IsComplete(m_mid, chosen, size));
}

void tst_CourseFolder::removesBothVariants() {
    const CourseFolder folder(m_dir->path());
    QVERIFY(folder.RemoveMedia(m_mid)); // nothing there is fine
    // Just the low file exists at this point, so removal must also succeed when the normal one is
    // missing.
    Write("5f01abL.lumo", 3);
    Write("5f01ac.lumo", 3); // another item stays
    QVERIFY(folder.RemoveMedia(m_mid));
    Write("5f01ab.lumo", 3);
    Write("5f01abL.lumo", 3);
    QVERIFY(folder.RemoveMedia(m_mid));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"5f01ac.lumo"});
}

void tst_CourseFolder::pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "cover.jpg" << true;
    // Two dots are refused as a whole name, not inside a longer one.
    QTest::newRow("dots inside") << "a..b.webp" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("climbs out") << "../../x.jpg" << false;
    QTest::newRow("subfolder") << "img/x.jpg" << false;
    // On Unix a backslash is an ordinary file name character, yet the name is expected to be
    // refused there too.
    QTest::newRow("backslash") << "..\\x.jpg" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // The zero character is appended by itself because a C string literal would end at it and
    // leave the plain name x.jpg.
    QTest::newRow("nul") << QString("x.jpg") + QChar(0) + "y" << false;
}

void tst_CourseFolder::pictures() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    const CourseFolder folder(m_dir->path());
    QCOMPARE(folder.DataPath(), m_dir->path() + "/data");
    QCOMPARE(CourseFolder::IsSafePictureName(name), accepted);
    const QString path = folder.PicturePath(name);
    // An accepted name must lie directly in the data folder, not below it; a refused one gives an
    // empty path.
    if (accepted)
        QCOMPARE(QFileInfo(path).absolutePath(), folder.DataPath());
    else
        QVERIFY(path.isEmpty());
}

KORVANE_TEST_MAIN(tst_CourseFolder)
#include "tst_CourseFolder.moc"
