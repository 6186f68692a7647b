// The settings record: one field per key of the `configs` table, loaded once at start-up and
// reached everywhere through CONFS. Written on the GUI thread only.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <functional>

class Configs {
public:
    // Numbers and flags are atomics because the playback threads read some of them while the
    // settings page may change them. Fields are named after their keys.
    std::atomic<bool> vgpu{false};
    std::atomic<bool> vhwd{false};
    std::atomic<bool> vlow{false};
    std::atomic<bool> ppause{false};
    std::atomic<bool> pcont{true};
    std::atomic<bool> pratea{false};
    std::atomic<bool> ltr{false}; // from the catalogue's "direction"; never stored
    std::atomic<int> prate{5};
    std::atomic<int> pgain{50};
    std::atomic<int> vquality{1};
    std::atomic<int> pcache{2};
    std::atomic<int> dlfrom{-1};
    std::atomic<int> dltill{0};
    std::atomic<int> arate{0};
    std::atomic<int> amono{0};
    std::atomic<int> aamp{0};

    // Strings: the GUI thread reads them directly but writes them with SetText; other threads
    // read them only through Text, so a change cannot tear a copy in progress.
    QString vapi = QStringLiteral("Auto");
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto");
    QString plang;
    QByteArray precs;

    // Creates the record with the defaults and fills it from the `configs` table of the open
    // default connection.
    static Configs *Load();

    Configs(const Configs &) = delete;
    Configs &operator=(const Configs &) = delete;

    QString Text(QString Configs::*field) const;
    void SetText(QString Configs::*field, const QString &value);

    // Stores a value under a key; the in-memory field is the caller's business.
    bool Update(const QString &key, const QByteArray &value);
    bool Update(const QString &key, const QString &value);
    bool Update(const QString &key, int value);

    void Lang(const QString &language);
    void Quality(int quality);
    void DlTill(int hour);

    // Closes the database, deletes its file (course folders stay) and relaunches.
    void Reset();
    // Starts a new instance of the application without arguments and quits this one.
    void Relaunch();
    // Replaces what Relaunch does (tests).
    void SetRelaunch(std::function<void()> relaunch);

private:
    Configs();
    void Set(const QString &key, const QVariant &value);

    QSqlQuery m_query; // on the default connection; re-prepared for every write
    std::function<void()> m_relaunch;
    mutable QMutex m_textLock; // guards the string fields against cross-thread readers
};

// The settings record of this process; set once at start-up and never freed.
extern Configs *CONFS;
