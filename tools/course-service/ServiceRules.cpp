/*
 * Turns JSON rules into canned answers and faults, keeps them under one lock and hands copies to
 * the request handlers. Apply reads every section into locals with the Read helpers and touches
 * the shared members only once all of it has passed, so a refused rule set leaves the old one
 * working. ToJson writes the members back under the same key names. Looking up an answer leaves
 * the state alone, except that TakeDownloadFault uses up a fault that has a limited count.
 */
#include "ServiceRules.h"

#include <QJsonArray>

#include <cmath>
#include <set>

namespace {

constexpr int64_t kMaxDelayMs = 24LL * 3600 * 1000;

// Reads an optional integer key within [min, max] into out.
bool ReadInt(const QJsonObject &o, const char *key, int64_t min, int64_t max, int64_t *out,
             std::string *error) {
    // An absent key is a success that leaves out as it was, so the defaults in the structs of
    // ServiceRules.h stay in force.
    if (!o.contains(key))
        return true;
    const QJsonValue v = o.value(key);
    const double d = v.toDouble(NAN);
    // JSON numbers arrive as doubles, so 3.0 passes as 3 while 2.5, "3" and true are refused. The
    // range is tested before the cast below, because casting a double that does not fit an int64_t
    // is undefined.
    if (!v.isDouble() || std::floor(d) != d || d < double(min) || d > double(max)) {
        *error = std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) +
                 " to " + std::to_string(max);
        return false;
    }
    *out = static_cast<int64_t>(d);
    return true;
}

// Reads through a 64-bit copy that starts with the current value, so an absent key gives the
// caller its own default back. The cast to int loses nothing as long as callers keep min and max
// within int; the largest bound used here is 1 << 30.
bool ReadInt(const QJsonObject &o, const char *key, int64_t min, int64_t max, int *out,
             std::string *error) {
    int64_t v = *out;
    if (!ReadInt(o, key, min, max, &v, error))
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Stops at the first key outside known. Without this a misspelt key would be ignored and its rule
// would quietly do nothing.
bool CheckKeys(const QJsonObject &o, const std::set<QString> &known, const char *what,
               std::string *error) {
    for (const QString &k : o.keys())
        if (!known.count(k)) {
            *error = std::string("unknown key \"") + k.toStdString() + "\" in " + what;
            return false;
        }
    return true;
}

// Reads the three fields that all answers share; exam and version answers come in through their
// base type. Unknown keys are left to the caller, since each section allows a different set.
bool ReadAnswer(const QJsonObject &o, ServiceAnswer *a, std::string *error) {
    if (!ReadInt(o, "status", 0, 599, &a->status, error) ||
        !ReadInt(o, "delayMs", 0, kMaxDelayMs, &a->delayMs, error))
        return false;
    // The comma expression sets the message and then yields false as the return value; the same
    // form is used for the other errors below.
    if (o.contains("drop") && !o.value("drop").isBool())
        return *error = "\"drop\" must be true or false", false;
    a->drop = o.value("drop").toBool();
    return true;
}

// Expects f freshly constructed: keys that are absent keep the struct's "unset" values, which
// TakeDownloadFault and FaultToJson rely on.
bool ReadFault(const QJsonObject &o, DownloadFault *f, std::string *error) {
    if (!CheckKeys(o,
                   {"server", "file", "attempt", "scheme", "times", "status", "redirectTo",
                    "closeAfterBytes", "stallAfterBytes", "throttleBps", "delayMs", "ignoreBytes"},
                   "a fault", error))
        return false;
    // 2^50 is below 2^53, so every whole number up to it is exact in a double, both when read here
    // and when written by FaultToJson.
    constexpr int64_t kBig = 1LL << 50;
    // The lower bounds keep the "unset" markers out of the input: -1 is refused throughout, and so
    // is 0 for times, status and throttleBps. To leave a field unset, leave its key out.
    if (!ReadInt(o, "server", 0, 99, &f->server, error) ||
        !ReadInt(o, "attempt", 0, 1 << 30, &f->attempt, error) ||
        !ReadInt(o, "times", 1, 1 << 30, &f->times, error) ||
        !ReadInt(o, "status", 100, 599, &f->status, error) ||
        !ReadInt(o, "redirectTo", 0, 99, &f->redirectTo, error) ||
        !ReadInt(o, "closeAfterBytes", 0, kBig, &f->closeAfterBytes, error) ||
        !ReadInt(o, "stallAfterBytes", 0, kBig, &f->stallAfterBytes, error) ||
        !ReadInt(o, "throttleBps", 1, kBig, &f->throttleBps, error) ||
        !ReadInt(o, "delayMs", 0, kMaxDelayMs, &f->delayMs, error))
        return false;
    if (o.contains("ignoreBytes") && !o.value("ignoreBytes").isBool())
        return *error = "\"ignoreBytes\" must be true or false", false;
    f->ignoreBytes = o.value("ignoreBytes").toBool();
    f->file = o.value("file").toString().toStdString();
    f->scheme = o.value("scheme").toString().toStdString();
    if (!f->scheme.empty() && f->scheme != "http" && f->scheme != "https")
        return *error = "\"scheme\" must be \"http\" or \"https\"", false;
    // A redirect overrides any status given beside it: redirectTo 7 makes status 307. As
    // redirectTo is at most 99, the result stays within 300 to 399.
    if (f->redirectTo >= 0)
        f->status = 300 + f->redirectTo;
    return true;
}

// Leaves out each field that holds its unset value. ReadFault would refuse a written -1, so this
// keeps the output acceptable to Apply.
QJsonObject FaultToJson(const DownloadFault &f) {
    QJsonObject o;
    auto put = [&o](const char *key, int64_t v, int64_t unset) {
        if (v != unset)
            o[key] = static_cast<double>(v);
    };
    put("server", f.server, -1);
    if (!f.file.empty())
        o["file"] = QString::fromStdString(f.file);
    put("attempt", f.attempt, -1);
    if (!f.scheme.empty())
        o["scheme"] = QString::fromStdString(f.scheme);
    // This is the number of uses left, not the number first given, because TakeDownloadFault
    // counts it down in place.
    put("times", f.times, -1);
    put("status", f.status, 0);
    put("redirectTo", f.redirectTo, -1);
    put("closeAfterBytes", f.closeAfterBytes, -1);
    put("stallAfterBytes", f.stallAfterBytes, -1);
    put("throttleBps", f.throttleBps, 0);
    put("delayMs", f.delayMs, 0);
    if (f.ignoreBytes)
        o["ignoreBytes"] = true;
    return o;
}

QJsonObject AnswerToJson(const ServiceAnswer &a) {
    QJsonObject o;
    if (a.status)
        o["status"] = a.status;
    if (a.drop)
        o["drop"] = true;
    if (a.delayMs)
        o["delayMs"] = static_cast<double>(a.delayMs);
    return o;
}

} // namespace

// Joins the answer fields that are set, leaving out the matching fields: status 503 with delayMs
// 200 gives "status 503,delay 200 ms". A redirect shows only through its 3xx status, and a fault
// with no answer field set gives an empty string.
std::string DownloadFault::Describe() const {
    std::string d;
    auto add = [&d](const std::string &part) { d += (d.empty() ? "" : ",") + part; };
    if (status)
        add("status " + std::to_string(status));
    if (delayMs)
        add("delay " + std::to_string(delayMs) + " ms");
    if (closeAfterBytes >= 0)
        add("close after " + std::to_string(closeAfterBytes));
    if (stallAfterBytes >= 0)
        add("stall after " + std::to_string(stallAfterBytes));
    if (throttleBps)
        add("throttle " + std::to_string(throttleBps) + " B/s");
    if (ignoreBytes)
        add("bytes ignored");
    return d;
}

bool ServiceRules::Apply(const QJsonObject &o, bool strict, std::string *error) {
    // strict governs the top-level keys only; unknown keys inside a section are refused either
    // way.
    if (strict &&
        !CheckKeys(o, {"faults", "exams", "upload", "picture", "version"}, "the rules", error))
        return false;

    std::vector<DownloadFault> faults;
    if (o.contains("faults")) {
        if (!o.value("faults").isArray())
            return *error = "\"faults\" must be an array", false;
        for (const QJsonValue &v : o.value("faults").toArray()) {
            DownloadFault f;
            if (!v.isObject())
                return *error = "each fault must be an object", false;
            if (!ReadFault(v.toObject(), &f, error))
                return false;
            faults.push_back(f);
        }
    }

    std::map<std::string, ExamAnswer> exams;
    if (o.contains("exams")) {
        if (!o.value("exams").isObject())
            return *error = "\"exams\" must be an object keyed by exam id", false;
        const QJsonObject all = o.value("exams").toObject();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject e = it.value().toObject();
            ExamAnswer a;
            // toObject turns anything that is not an object into an empty one, so the type is
            // tested on the original value.
            if (!it.value().isObject())
                return *error = "exam " + it.key().toStdString() + " must be an object", false;
            if (!CheckKeys(e, {"wait", "status", "drop", "delayMs"}, "an exam answer", error) ||
                !ReadAnswer(e, &a, error))
                return *error = "exam " + it.key().toStdString() + ": " + *error, false;
            // A number becomes text with up to 15 significant digits, so 30 gives "30" and 1.5
            // gives "1.5". A string is kept as written, which lets a test send a header that is no
            // number.
            const QJsonValue w = e.value("wait");
            if (w.isDouble())
                a.wait = QString::number(w.toDouble(), 'g', 15).toStdString();
            else if (w.isString())
                a.wait = w.toString().toStdString();
            // Ids are stored in lower case, the form Exam looks up. Two keys that differ only in
            // case end up as one entry, the later one visited.
            exams[it.key().toLower().toStdString()] = a;
        }
    }

    for (const char *key : {"upload", "picture", "version"})
        if (o.contains(key) && !o.value(key).isObject())
            return *error = std::string("\"") + key + "\" must be an object", false;

    // Starts from the defaults, not from the current answer, so {"upload": {}} brings back the
    // normal upload answer.
    ServiceAnswer upload;
    if (o.contains("upload") && (!CheckKeys(o.value("upload").toObject(),
                                            {"status", "drop", "delayMs"}, "\"upload\"", error) ||
                                 !ReadAnswer(o.value("upload").toObject(), &upload, error)))
        return false;

    ServiceAnswer picture;
    if (o.contains("picture") && (!CheckKeys(o.value("picture").toObject(),
                                             {"status", "drop", "delayMs"}, "\"picture\"", error) ||
                                  !ReadAnswer(o.value("picture").toObject(), &picture, error)))
        return false;

    VersionAnswer version;
    if (o.contains("version")) {
        const QJsonObject v = o.value("version").toObject();
        if (!CheckKeys(v, {"lowest", "newest", "body", "status", "drop", "delayMs"}, "\"version\"",
                       error) ||
            !ReadAnswer(v, &version, error) ||
            !ReadInt(v, "lowest", 0, 1 << 30, &version.lowest, error) ||
            !ReadInt(v, "newest", 0, 1 << 30, &version.newest, error))
            return false;
        if (v.contains("body"))
            version.body = v.value("body").toString().toStdString();
    }

    // The lock is taken only after all checks, so handlers never wait for parsing, and it covers
    // all the assignments, so no handler sees half of a new rule set. Each section is replaced
    // whole: "faults": [] removes every fault.
    std::lock_guard<std::mutex> locker(m_lock);
    if (o.contains("faults"))
        m_faults = faults;
    if (o.contains("exams"))
        m_exams = exams;
    if (o.contains("upload"))
        m_upload = upload;
    if (o.contains("picture"))
        m_picture = picture;
    if (o.contains("version"))
        m_version = version;
    return true;
}

// Holds the lock throughout, so the sections belong to one moment. All five are written even when
// empty, which means that applying the result elsewhere replaces everything there.
QJsonObject ServiceRules::ToJson() const {
    std::lock_guard<std::mutex> locker(m_lock);
    QJsonObject o;
    QJsonArray faults;
    for (const DownloadFault &f : m_faults)
        faults.append(FaultToJson(f));
    o["faults"] = faults;
    QJsonObject exams;
    for (const auto &e : m_exams) {
        QJsonObject a = AnswerToJson(e.second);
        if (e.second.wait)
            a["wait"] = QString::fromStdString(*e.second.wait);
        exams[QString::fromStdString(e.first)] = a;
    }
    o["exams"] = exams;
    o["upload"] = AnswerToJson(m_upload);
    o["picture"] = AnswerToJson(m_picture);
    QJsonObject version = AnswerToJson(m_version);
    version["lowest"] = m_version.lowest;
    version["newest"] = m_version.newest;
    if (m_version.body)
        version["body"] = QString::fromStdString(*m_version.body);
    o["version"] = version;
    return o;
}

// Faults are tried in list order and the first match wins, so a narrow fault has to stand before a
// general one that would also match.
std::optional<DownloadFault> ServiceRules::TakeDownloadFault(int server, const std::string &file,
                                                             int attempt,
                                                             const std::string &scheme) {
    std::lock_guard<std::mutex> locker(m_lock);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if ((it->server >= 0 && it->server != server) || (!it->file.empty() && it->file != file) ||
            (it->attempt >= 0 && it->attempt != attempt) ||
            (!it->scheme.empty() && it->scheme != scheme))
            continue;
        // Copied first, because erase invalidates the iterator. The copy still has the count from
        // before this use: with times 2 the first call returns 2 and leaves 1, and the second
        // returns 1 and removes the fault. A times of -1 is never counted down.
        DownloadFault f = *it;
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
        return f;
    }
    return std::nullopt;
}

// Looks for the exact id, then for "*", and otherwise returns a default answer, whose status 0
// means the normal one. The id must be in lower case to match the keys that Apply stored.
ExamAnswer ServiceRules::Exam(const std::string &examIdHex) const {
    std::lock_guard<std::mutex> locker(m_lock);
    auto it = m_exams.find(examIdHex);
    if (it == m_exams.end())
        it = m_exams.find("*");
    return it == m_exams.end() ? ExamAnswer() : it->second;
}

// The copy is made before the lock is released, so the caller can use it while another thread
// applies new rules.
ServiceAnswer ServiceRules::Upload() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_upload;
}

ServiceAnswer ServiceRules::Picture() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_picture;
}

VersionAnswer ServiceRules::Version() const {
    std::lock_guard<std::mutex> locker(m_lock);
    return m_version;
}
