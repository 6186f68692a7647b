// The records the players uploaded (view records and exam answers), kept in the service's own
// SQLite file so that tests and people can see what arrived. Safe to use from any thread.
#pragma once

#include <mutex>
#include <string>

struct sqlite3;

class UploadStore {
public:
    ~UploadStore();
    bool Open(const std::string &path, std::string *error);
    // Stores one record body as it arrived; kind is its first byte.
    bool Store(int kind, const std::string &body, std::string *error);

private:
    std::mutex m_lock;
    sqlite3 *m_db = nullptr; // guarded by m_lock
};
