/*
 * Keeps the program's settings in memory and in the configs table of the default database. Load
 * reads the rows once and passes each to Set, which picks the member by its key and changes memory
 * alone; Update writes a row and leaves memory as it is. Lang, Quality and DlTill do both. Numbers
 * and flags are atomics, while texts go through a mutex. The default connection must be set up
 * before an object is made.
 */
#include "core/Configs.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QVariant>

#include "core/Store.h"

Configs *CONFS = nullptr;

namespace {

// Stored values are decimal text; anything else reads as 0.
int ToInt(const QVariant &value) {
    return value.toByteArray().toInt(nullptr, 10);
}

// The new process is detached so that it outlives this one, and it gets no arguments. quit() asks
// the event loop to end, so code after the call still runs.
void RelaunchProcess() {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
    QCoreApplication::quit();
}

} // namespace

Configs::Configs() : m_query(QSqlDatabase::database()), m_relaunch(RelaunchProcess) {}

// The caller owns the result. If the query fails, the members keep their initial values.
Configs *Configs::Load() {
    Configs *confs = new Configs;
    QSqlQuery q;
    if (q.exec("SELECT * FROM configs")) {
        while (q.next())
            confs->Set(q.value("key").toString(), q.value("val"));
    }
    return confs;
}

// Unknown keys are ignored. The maps are built once, on the first call.
void Configs::Set(const QString &key, const QVariant &value) {
    static const QHash<QString, std::atomic<bool> Configs::*> flags = {
        {"vgpu", &Configs::vgpu},     {"vhwd", &Configs::vhwd},   {"vlow", &Configs::vlow},
        {"ppause", &Configs::ppause}, {"pcont", &Configs::pcont}, {"pratea", &Configs::pratea},
    };
    static const QHash<QString, std::atomic<int> Configs::*> numbers = {
        {"prate", &Configs::prate},   {"pgain", &Configs::pgain}, {"dlfrom", &Configs::dlfrom},
        {"dltill", &Configs::dltill}, {"arate", &Configs::arate}, {"amono", &Configs::amono},
        {"aamp", &Configs::aamp},
    };
    static const QHash<QString, QString Configs::*> texts = {
        {"vapi", &Configs::vapi},
        {"adevice", &Configs::adevice},
        {"asample", &Configs::asample},
        {"plang", &Configs::plang},
    };
    // For a flag any number but 0 means on. The bounded values are pulled into range: a vquality
    // of 9 becomes 3, and unreadable text, read as 0, becomes 1.
    if (flags.contains(key))
        this->*flags.value(key) = ToInt(value) != 0;
    else if (numbers.contains(key))
        this->*numbers.value(key) = ToInt(value);
    else if (texts.contains(key))
        SetText(texts.value(key), QString::fromLocal8Bit(value.toByteArray()));
    else if (key == "vquality")
        vquality = qBound(1, ToInt(value), 3);
    else if (key == "pcache")
        pcache = qBound(1, ToInt(value), 100);
    else if (key == "precs")
        precs = value.toByteArray();
}

// Returns a copy made under the lock, so the caller can use it while another thread sets the text.
QString Configs::Text(QString Configs::*field) const {
    QMutexLocker lock(&m_textLock);
    return this->*field;
}

void Configs::SetText(QString Configs::*field, const QString &value) {
    QMutexLocker lock(&m_textLock);
    this->*field = value;
}

bool Configs::Update(const QString &key, const QByteArray &value) {
    m_query.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
    m_query.addBindValue(key);
    m_query.addBindValue(value);
    return m_query.exec();
}

// Uses the local 8-bit encoding because Set decodes texts with it.
bool Configs::Update(const QString &key, const QString &value) {
    return Update(key, value.toLocal8Bit());
}

bool Configs::Update(const QString &key, int value) {
    return Update(key, QByteArray::number(value, 10));
}

void Configs::Lang(const QString &language) {
    SetText(&Configs::plang, language);
    Update("plang", language);
}

void Configs::Quality(int quality) {
    vquality = quality;
    Update("vquality", quality);
}

void Configs::DlTill(int hour) {
    dltill = hour;
    Update("dltill", hour);
}

// The order matters: the query is released, the connection closed and the file deleted before the
// relaunch, so the new process does not find the old settings.
void Configs::Reset() {
    m_query = QSqlQuery(); // no statement may outlive the connection
    QSqlDatabase::database().close();
    QFile::remove(Store::FilePath());
    Relaunch();
}

void Configs::Relaunch() {
    m_relaunch();
}

// Replaces what both Relaunch and Reset call at their end; an empty function would throw there.
void Configs::SetRelaunch(std::function<void()> relaunch) {
    m_relaunch = std::move(relaunch);
}
