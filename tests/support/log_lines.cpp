#include "support/log_lines.h"

#include "core/log.h"

#include <QByteArray>

#include <cstdio>

namespace zentrova::test {

namespace {

QtMessageHandler g_next = nullptr;

void forwardAsPrinted(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category is already in the text; the next handler must not print it a second time.
    const QByteArray file(context.file ? context.file : "");
    const QByteArray function(context.function ? context.function : "");
    const QMessageLogContext plain(file.isEmpty() ? nullptr : file.constData(), context.line,
                                   function.isEmpty() ? nullptr : function.constData(), "default");
    const QString line = log::line(context, message);
    if (g_next)
        g_next(type, plain, line);
    else
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

} // namespace

void seeLogLinesAsPrinted() {
    log::installFormat();
    QtMessageHandler previous = qInstallMessageHandler(forwardAsPrinted);
    if (previous != forwardAsPrinted)
        g_next = previous;
}

} // namespace zentrova::test
