// The course service's exchanges on the service host: upload records and exam checks (POST "/",
// told apart by the body's first byte), the version check (GET "/player/"), course pictures
// (GET "/img/<name>") and the control request ("/control") that reads and changes the rules.
// Handlers run on the connection threads of the service listener.
#pragma once

#include <httplib.h>

class LoopbackServer;
class ServiceRules;
class UploadStore;
struct ServiceAnswer;
struct ServiceConfig;

class CourseService {
public:
    CourseService(LoopbackServer &server, const ServiceConfig &config, ServiceRules &rules,
                  UploadStore &store);

private:
    void Post(const httplib::Request &req, httplib::Response &res);
    void Upload(const httplib::Request &req, httplib::Response &res);
    void ExamCheck(const httplib::Request &req, httplib::Response &res);
    void Version(httplib::Response &res);
    void Picture(const httplib::Request &req, httplib::Response &res);
    void Control(const httplib::Request &req, httplib::Response &res);
    // Carries out a configured delay, drop or status; true when that was the whole answer.
    static bool Configured(const ServiceAnswer &answer, httplib::Response &res);

    const ServiceConfig &m_config;
    ServiceRules &m_rules;
    UploadStore &m_store;
};
