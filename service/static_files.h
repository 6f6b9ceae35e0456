#pragma once

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace zentrova::service {

// Serves the files of one folder read-only under a mount such as /updates/ (release feeds and packages for
// updater tests) or /uploads/ (uploaded pictures). A request can name only regular files inside the folder:
// `..` segments, and links that lead outside, are refused.
class StaticFiles {
public:
    explicit StaticFiles(const QString& dir, QString mount = QStringLiteral("/updates/"));

    bool isValid() const { return !root_.isEmpty(); }
    void serve(const httplib::Request& request, httplib::Response& response) const;

private:
    QString root_; // canonical path of the folder, empty when it does not exist
    QString mount_;
};

} // namespace zentrova::service
