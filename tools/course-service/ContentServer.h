// The content download servers: GET "/<lid hex>/<cid hex>/<media file>?...&bytes=N" answers the
// file from byte N on, or the part of it a Range header asks for, unless a configured fault
// shapes the answer. Handlers run on the connection threads of the download listeners.
#pragma once

#include <string>

#include <httplib.h>

class LoopbackServer;
class ServiceRules;
struct ServiceConfig;

class ContentServer {
public:
    // config.downloadPort must hold the port actually bound (for redirect addresses).
    ContentServer(LoopbackServer &server, const ServiceConfig &config, ServiceRules &rules);

private:
    void Get(const httplib::Request &req, httplib::Response &res);

    const ServiceConfig &m_config;
    ServiceRules &m_rules;
};
