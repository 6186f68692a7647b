/*
 * Appends each uploaded body with its kind and arrival time to an SQLite table. Open must succeed
 * before the first Store. The lock in Store makes each insert and the reading of its error one
 * step on the shared connection.
 */
#include "UploadStore.h"

#include <QDateTime>

#include <sqlite3.h>

UploadStore::~UploadStore() {
    sqlite3_close(m_db);
}

bool UploadStore::Open(const std::string &path, std::string *error) {
    // SQLite usually returns a handle even when opening fails. It supplies the message here, and
    // the destructor closes it.
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
        *error = "cannot open the upload store " + path + ": " + sqlite3_errmsg(m_db);
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000); // a reader (a test, a person) may hold the file briefly
    char *message = nullptr;
    if (sqlite3_exec(m_db,
                     "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "received TEXT NOT NULL, kind INTEGER NOT NULL, body BLOB NOT NULL)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        *error = "cannot prepare the upload store " + path + ": " + (message ? message : "");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool UploadStore::Store(int kind, const std::string &body, std::string *error) {
    // UTC in ISO form with milliseconds, so sorting the text also sorts by time.
    const std::string received =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    std::lock_guard<std::mutex> locker(m_lock);
    sqlite3_stmt *st = nullptr;
    bool ok =
        sqlite3_prepare_v2(m_db, "INSERT INTO uploads (received, kind, body) VALUES (?, ?, ?)", -1,
                           &st, nullptr) == SQLITE_OK;
    // The chain stops at the first failure. An empty body is stored as a zero-length blob, not as
    // NULL, because data() is never null.
    ok = ok && sqlite3_bind_text(st, 1, received.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_int(st, 2, kind) == SQLITE_OK &&
         sqlite3_bind_blob(st, 3, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK &&
         sqlite3_step(st) == SQLITE_DONE;
    // Read before finalize and under the lock, as later calls on the connection can replace the
    // message. Finalize accepts the null statement that a failed prepare leaves.
    if (!ok)
        *error = sqlite3_errmsg(m_db);
    sqlite3_finalize(st);
    return ok;
}
