// The answers and faults that tests and people change while the service runs: download faults,
// exam check answers, the upload answer and the version answer. Shared by every handler thread;
// all access goes through the lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QJsonObject>

// A fault of the content download servers: which requests it matches and how it answers them.
struct DownloadFault {
    // Matching; an unset field matches anything.
    int server = -1;
    std::string file;
    int attempt = -1;   // the query's r
    std::string scheme; // "http" or "https"
    int times = -1;     // uses left; -1 for no limit

    // Answer. A status replaces the file; the other fields shape the file's delivery.
    int status = 0;
    int redirectTo = -1; // answer 300 + this server number, with a Location naming that server
    int64_t closeAfterBytes = -1; // close the connection after this many body bytes
    int64_t stallAfterBytes = -1; // after this many body bytes send nothing more
    int64_t throttleBps = 0;      // body bytes per second, 0 for full speed
    int64_t delayMs = 0;          // wait before answering at all
    bool ignoreBytes = false;     // the whole file, whatever bytes= or a Range header asks

    std::string Describe() const;
};

// How the course service answers an upload, an exam check, a picture or the version check
// instead of the normal answer. status 0 means the normal answer.
struct ServiceAnswer {
    int status = 0;
    bool drop = false; // close the connection without any answer
    int64_t delayMs = 0;
};

struct ExamAnswer : ServiceAnswer {
    std::optional<std::string> wait; // the "x-wait" header, absent by default
};

struct VersionAnswer : ServiceAnswer {
    int lowest = 33;
    int newest = 33;
    std::optional<std::string> body; // any body instead of "<lowest>-<newest>"
};

class ServiceRules {
public:
    // Replaces the sections ("faults", "exams", "upload", "picture", "version") that o names; the
    // rest stay. With strict, other keys are an error. On error nothing changes.
    bool Apply(const QJsonObject &o, bool strict, std::string *error);
    QJsonObject ToJson() const;

    // The first fault that matches; counts one use of it.
    std::optional<DownloadFault> TakeDownloadFault(int server, const std::string &file, int attempt,
                                                   const std::string &scheme);
    ExamAnswer Exam(const std::string &examIdHex) const;
    ServiceAnswer Upload() const;
    ServiceAnswer Picture() const;
    VersionAnswer Version() const;

private:
    mutable std::mutex m_lock;
    // guarded by m_lock
    std::vector<DownloadFault> m_faults;
    std::map<std::string, ExamAnswer> m_exams; // by exam id in hex; "*" for any other exam
    ServiceAnswer m_upload;
    ServiceAnswer m_picture;
    VersionAnswer m_version;
};
