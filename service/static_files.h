#pragma once

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace zentrova::service {

// Serves the files of one folder read-only under /updates/ (release feeds and packages for updater tests).
// A request can name only regular files inside the folder: `..` segments, and links that lead outside,
// are refused.
class StaticFiles {
public:
    explicit StaticFiles(const QString& dir);

    bool isValid() const { return !root_.isEmpty(); }
    void serve(const httplib::Request& request, httplib::Response& response) const;

private:
    QString root_; // canonical path of the folder, empty when it does not exist
};

} // namespace zentrova::service
