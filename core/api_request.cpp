#include "core/api_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace zentrova {

namespace {

// Text of a scalar as the query string writes it.
QString scalarText(const QJsonValue& value) {
    // Strings are written without quotes here, unlike in compactJson. Arrays and objects arrive as
    // items of an array parameter and are written as JSON.
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(compactJson(value));
    default:
        return {};
    }
}

bool isAbsent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// Flattens one parameter into encoded pairs. `ids` with [1, 2] gives `ids%5B%5D=1` and
// `ids%5B%5D=2`, while `f` with {"a": {"b": 1}} recurses into the name `f[a][b]`. Null, undefined
// and empty containers add nothing.
void appendPairs(QStringList& out, const QString& name, const QJsonValue& value) {
    if (isAbsent(value))
        return;
    if (value.isArray()) {
        const QString itemName = name + QStringLiteral("[]");
        for (const QJsonValue& item : value.toArray()) {
            if (isAbsent(item))
                continue;
            out << ApiRequest::encodeComponent(itemName) + QLatin1Char('=') +
                       ApiRequest::encodeComponent(scalarText(item));
        }
        return;
    }
    if (value.isObject()) {
        const QJsonObject record = value.toObject();
        for (auto it = record.begin(); it != record.end(); ++it)
            appendPairs(out, name + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
        return;
    }
    out << ApiRequest::encodeComponent(name) + QLatin1Char('=') +
               ApiRequest::encodeComponent(scalarText(value));
}

QByteArray quotedFormName(const QString& name) {
    // Same escaping browsers apply, so a name can never break out of its header line.
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QByteArray newBoundary() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray boundary = "----ZentrovaFormBoundary";
    // sizeof counts the closing zero byte, hence the minus one. The upper limit of bounded is
    // exclusive, so the index runs from 0 to 61.
    for (int i = 0; i < 16; ++i)
        boundary += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return boundary;
}

} // namespace

QByteArray compactJson(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Undefined gives empty text, whereas null gives `null`.
    if (value.isUndefined())
        return {};
    // Scalars: write a one-element array and take the element's text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: `["a"]` becomes `"a"`, with quotes and escapes kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

ApiRequest::ApiRequest(QByteArray m, QString p, QueryParams q)
    : method(std::move(m))
    , path(std::move(p))
    , params(std::move(q)) {}

ApiRequest ApiRequest::get(QString path, QueryParams params) {
    return ApiRequest("GET", std::move(path), std::move(params));
}

ApiRequest& ApiRequest::withJson(QJsonValue value) {
    body = std::move(value);
    return *this;
}

ApiRequest& ApiRequest::withText(QString text) {
    body = std::move(text);
    return *this;
}

ApiRequest& ApiRequest::withMultipart(MultipartBody parts) {
    body = std::move(parts);
    return *this;
}

ApiRequest& ApiRequest::withHeader(QString name, QJsonValue value) {
    setHeader(name, value);
    return *this;
}

ApiRequest& ApiRequest::withTimeout(int ms) {
    timeoutMs = ms;
    return *this;
}

// A string is stored as text and sent without quotes; withJson would send the same string as a
// quoted JSON value.
ApiRequest& ApiRequest::withPayload(const QJsonValue& payload) {
    if (isAbsent(payload))
        body = NoBody{};
    else if (payload.isString())
        body = payload.toString();
    else
        body = payload;
    return *this;
}

QString ApiRequest::cacheKey() const {
    // JSON.stringify of the parameter record: undefined left out, a repeated name keeps its first place.
    QList<QPair<QString, QJsonValue>> fields;
    for (const auto& param : params) {
        const QString& name = param.first;
        const QJsonValue& value = param.second;
        if (value.isUndefined())
            continue;
        auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        if (it != fields.end())
            it->second = value;
        else
            fields.append({name, value});
    }
    QByteArray json = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            json += ',';
        json += compactJson(QJsonValue(fields[i].first));
        json += ':';
        json += compactJson(fields[i].second);
    }
    json += '}';
    return path + QLatin1Char(':') + QString::fromUtf8(json);
}

// Cuts off a query written into the path itself, so the log line that uses this does not show its
// values.
QString ApiRequest::endpoint() const {
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

bool ApiRequest::isPublic() const {
    return isPublicPath(path);
}

bool ApiRequest::isPublicPath(const QString& path) {
    static const char* const fragments[] = {
        "/staff/login",          "/staff/forget-password",      "/staff/verify-email-otp",
        "/staff/reset-password", "/staff/refresh-access-token", "/public"};
    for (const char* f : fragments) {
        if (path.contains(QLatin1String(f)))
            return true;
    }
    return false;
}

bool ApiRequest::isAbsoluteUrl(const QString& path) {
    // The scheme must be followed by `://`. A path that starts with two slashes is therefore
    // relative and is joined to the base URL.
    static const QRegularExpression absolute(QStringLiteral("^[a-z][a-z\\d+\\-.]*://"),
                                             QRegularExpression::CaseInsensitiveOption);
    return absolute.match(path).hasMatch();
}

QString ApiRequest::encodeComponent(const QString& text) {
    // The replacements bring back `:`, `$` and `,` and write a space as `+`. A plus in the text is
    // already `%2B` by then, so the two stay distinct: `a b+c:d` becomes `a+b%2Bc:d`.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
    encoded.replace(QLatin1String("%3A"), QLatin1String(":"))
        .replace(QLatin1String("%24"), QLatin1String("$"))
        .replace(QLatin1String("%2C"), QLatin1String(","))
        .replace(QLatin1String("%20"), QLatin1String("+"));
    return encoded;
}

QString ApiRequest::queryString() const {
    QStringList pairs;
    for (const auto& [name, value] : params)
        appendPairs(pairs, name, value);
    return pairs.join(QLatin1Char('&'));
}

QString ApiRequest::urlString(const QString& baseUrl) const {
    QString url;
    if (isAbsoluteUrl(path)) {
        url = path;
    } else {
        // Slashes are trimmed on both sides of the joint, so `base/` and `//a` give `base/a`. An
        // empty path gives the base without a closing slash.
        QString base = baseUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QString relative = path;
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        url = relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
    }
    // The fragment has to go before the query is added, or the parameters would land behind the
    // `#` and become part of it.
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        url.truncate(hash);
    const QString query = queryString();
    // A path may bring its own query: `/a?x=1` with y=2 ends as `/a?x=1&y=2`.
    if (!query.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
    return url;
}

// An empty result means the header was not set. That differs from a stored null, which tells
// buildHttpRequest to remove the default.
std::optional<QJsonValue> ApiRequest::header(const QString& name) const {
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

// Replaces the first match in place, whatever its case, and keeps the name as it was first
// written.
void ApiRequest::setHeader(const QString& name, const QJsonValue& value) {
    for (auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    headers.append({name, value});
}

// Converting to UTC first makes the text end in `Z`: 12:00 at +02:00 is written as
// `10:00:00.000Z`.
QString ApiRequest::isoDate(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

EncodedMultipart encodeMultipart(const MultipartBody& parts) {
    QByteArray boundary;
    bool clash = true;
    // A boundary that occurs inside a part's data would end that part early, so new ones are drawn
    // until none of the parts contains it.
    while (clash) {
        boundary = newBoundary();
        clash = std::any_of(parts.begin(), parts.end(),
                            [&](const MultipartPart& p) { return p.data.contains(boundary); });
    }
    QByteArray body;
    for (const MultipartPart& part : parts) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedFormName(part.name);
        if (!part.fileName.isEmpty())
            body += "; filename=" + quotedFormName(part.fileName);
        body += "\r\n";
        QByteArray type = part.contentType;
        // A file without a type is sent as generic binary data; a plain field without one gets no
        // Content-Type line.
        if (type.isEmpty() && !part.fileName.isEmpty())
            type = "application/octet-stream";
        // Line breaks are taken out so that the type cannot begin another header line.
        if (!type.isEmpty())
            body += "Content-Type: " + type.replace('\r', "").replace('\n', "") + "\r\n";
        // The empty line ends the part's headers. The data follows as raw bytes, without any
        // escaping.
        body += "\r\n" + part.data + "\r\n";
    }
    // The two extra dashes close the body. With no parts, this line is the whole body.
    body += "--" + boundary + "--\r\n";
    return {"multipart/form-data; boundary=" + boundary, body};
}

} // namespace zentrova
