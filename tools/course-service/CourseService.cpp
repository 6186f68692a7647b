/*
 * Answers a player's record uploads, exam checks, version queries and picture requests over HTTP,
 * and lets a test steer those answers while the service runs. The first byte of a posted body
 * decides between storing it and answering an exam check. The upload, exam, version and picture
 * handlers each ask the shared ServiceRules for their answer and pass it to Configured, which may
 * settle the request with a delay, a dropped connection or a bare status; otherwise the handler
 * goes on normally. The control handler changes and reports those same rules. The routes capture
 * this object, so it must outlive the server's use of them.
 */
#include "CourseService.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "LoopbackServer.h"
#include "SafePath.h"
#include "ServiceConfig.h"
#include "ServiceRules.h"
#include "UploadStore.h"

namespace {

constexpr unsigned char kViewRecord = 110;
constexpr unsigned char kExamAnswers = 111;
constexpr unsigned char kExamCheck = 0x32;
constexpr unsigned char kRecordFormat = 0x02;
constexpr size_t kExamIdBytes = 12;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024; // far above any record a player sends

void Answer(httplib::Response &res, int status, const std::string &text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain");
}

// The loop variable is unsigned so that bytes from 0x80 up do not give a negative index. Each byte
// becomes two lower-case digits: 110 gives "6e".
std::string Hex(const std::string &bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Looks only at what follows the last dot and minds case, so "a.PNG" and a name without a dot are
// both sent as plain bytes.
std::string PictureType(const std::string &name) {
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "webp")
        return "image/webp";
    if (ext == "svg")
        return "image/svg+xml";
    return "application/octet-stream";
}

} // namespace

CourseService::CourseService(LoopbackServer &server, const ServiceConfig &config,
                             ServiceRules &rules, UploadStore &store)
    : m_config(config), m_rules(rules), m_store(store) {
    server.set_payload_max_length(kMaxBodyBytes);
    server.Post("/", [this](const httplib::Request &q, httplib::Response &r) { Post(q, r); });
    server.Get("/player/", [this](const httplib::Request &, httplib::Response &r) { Version(r); });
    // The capture takes the whole rest of the path, slashes included or even nothing, so Picture
    // has to check the name itself.
    server.Get(R"(/img/(.*))",
               [this](const httplib::Request &q, httplib::Response &r) { Picture(q, r); });
    server.Get("/control",
               [this](const httplib::Request &q, httplib::Response &r) { Control(q, r); });
    server.Post("/control",
                [this](const httplib::Request &q, httplib::Response &r) { Control(q, r); });
}

// True means the request is settled and the caller must return without touching the response. The
// delay comes first, so a drop or status can also arrive late.
bool CourseService::Configured(const ServiceAnswer &answer, httplib::Response &res) {
    Connection *c = LoopbackServer::Current();
    // Wait fails when the connection or the service ends before the time is up; there is no one to
    // answer then, and the log entry notes whether the client left.
    if (answer.delayMs > 0 && !c->Wait(answer.delayMs)) {
        c->entry.clientGone = c->PeerGone();
        c->Drop();
        return true;
    }
    if (answer.drop) {
        c->entry.fault = "drop";
        c->Drop();
        return true;
    }
    if (answer.status) {
        c->entry.fault = "status " + std::to_string(answer.status);
        Answer(res, answer.status, "status " + std::to_string(answer.status));
        return true;
    }
    return false;
}

void CourseService::Post(const httplib::Request &req, httplib::Response &res) {
    // Logged before any check, so refused bodies show up in the log too.
    LoopbackServer::Current()->entry.body = Hex(req.body);
    // An empty body counts as kind 0, which matches no known kind and ends in the 400 below.
    const unsigned char kind = req.body.empty() ? 0 : static_cast<unsigned char>(req.body[0]);
    if (kind == kViewRecord || kind == kExamAnswers)
        return Upload(req, res);
    if (kind == kExamCheck)
        return ExamCheck(req, res);
    Answer(res, 400, "unknown record kind " + std::to_string(kind));
}

void CourseService::Upload(const httplib::Request &req, httplib::Response &res) {
    // Asked before the format check, so a configured fault also hits malformed records.
    if (Configured(m_rules.Upload(), res))
        return;
    if (req.body.size() < 2 || static_cast<unsigned char>(req.body[1]) != kRecordFormat)
        return Answer(res, 400, "records start with their kind and the format byte 2");
    std::string error;
    if (!m_store.Store(static_cast<unsigned char>(req.body[0]), req.body, &error))
        return Answer(res, 500, "the record could not be stored: " + error);
    Answer(res, 200, "stored");
}

void CourseService::ExamCheck(const httplib::Request &req, httplib::Response &res) {
    // 0x32, 0x02, the package id (at least one byte), then the 12-byte exam id.
    if (req.body.size() < 2 + 1 + kExamIdBytes ||
        static_cast<unsigned char>(req.body[1]) != kRecordFormat)
        return Answer(res, 400, "an exam check is 0x32, 0x02, the package id and the exam id");
    // The package id has no fixed length, so the exam id is counted from the end: in a 20-byte
    // body it starts at 8 and the package id is the 6 bytes before it. The length check must come
    // first, as the rules are looked up by this id.
    const ExamAnswer answer = m_rules.Exam(Hex(req.body.substr(req.body.size() - kExamIdBytes)));
    if (Configured(answer, res))
        return;
    if (answer.wait)
        res.set_header("x-wait", *answer.wait);
    res.status = 200;
}

void CourseService::Version(httplib::Response &res) {
    const VersionAnswer answer = m_rules.Version();
    if (Configured(answer, res))
        return;
    res.status = 200;
    // A configured body is sent as it is; otherwise lowest 3 and newest 7 give "3-7".
    res.set_content(answer.body
                        ? *answer.body
                        : std::to_string(answer.lowest) + "-" + std::to_string(answer.newest),
                    "text/plain");
}

void CourseService::Picture(const httplib::Request &req, httplib::Response &res) {
    if (Configured(m_rules.Picture(), res))
        return;
    const std::string name = req.matches[1];
    std::string path;
    bool missing = false;
    if (!SafePath::IsPlainName(name))
        return Answer(res, 403, "refused: pictures are plain file names");
    if (!SafePath::Resolve(m_config.picturesDir, {name}, &path, &missing))
        return missing ? Answer(res, 404, "no such picture") : Answer(res, 403, "refused");
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Answer(res, 404, "no such picture");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    // Reading through the buffer leaves the state of `in` alone, so this catches a file that could
    // not be opened. An empty picture passes and is sent with no content.
    if (!in.good() && !in.eof())
        return Answer(res, 404, "no such picture");
    res.status = 200;
    res.set_content(data.str(), PictureType(name));
}

// GET and POST both end by sending the rules as they now stand, so a POST shows its own effect.
void CourseService::Control(const httplib::Request &req, httplib::Response &res) {
    if (req.method == "POST") {
        QJsonParseError parse;
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parse);
        std::string error = doc.isObject() ? std::string() : "the body must be a JSON object";
        // Text that fails to parse yields no object either, so this replaces the vaguer message
        // with the position of the fault.
        if (parse.error)
            error = "not JSON: " + parse.errorString().toStdString() + " at offset " +
                    std::to_string(parse.offset);
        if (error.empty())
            m_rules.Apply(doc.object(), true, &error);
        if (!error.empty())
            return Answer(res, 400, error);
    }
    res.status = 200;
    res.set_content(QJsonDocument(m_rules.ToJson()).toJson().toStdString(), "application/json");
}
