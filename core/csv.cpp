#include "core/csv.h"

namespace zentrova::csv {

QString field(const QString& text, Guard guard) {
    QString out = text;
    if (guard == Guard::Formula && !out.isEmpty()) {
        const QChar first = out.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
            first == u'\r')
            out.prepend(u'\'');
    }
    out.replace(u'"', QLatin1String("\"\""));
    return u'"' + out + u'"';
}

QString line(const QStringList& fields) {
    return fields.join(u',');
}

} // namespace zentrova::csv
