#include "shell/dashboard/dashboard_charts.h"

#include "core/formatting.h"
#include "core/records/fields.h"
#include "shell/theme_tokens.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

QJsonArray analytics(const QJsonObject& overview, const char* key) {
    return overview.value(QLatin1String("analytics")).toObject().value(QLatin1String(key)).toArray();
}

using records::textOf;

// The first of the members that holds a finite number, else 0.
double numberOf(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isDouble() && std::isfinite(v.toDouble()))
            return v.toDouble();
        if (v.isString()) {
            bool ok = false;
            const double d = v.toString().toDouble(&ok);
            if (ok && std::isfinite(d))
                return d;
        }
    }
    return 0;
}

QString capitalised(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("Not given") : t.left(1).toUpper() + t.mid(1);
}

// The term of an entry as the program names it; with its session when it has one.
QString termName(const QJsonObject& entry) {
    const QString term = textOf(entry, "term");
    const QString session = textOf(entry, "session");
    const QString label = term.isEmpty() ? QStringLiteral("Term") : termLabel(term);
    return session.isEmpty() ? label : label + QStringLiteral(" \u00b7 ") + session;
}

QString termKey(const QJsonObject& entry) {
    const QString id = textOf(entry, "termId");
    return id.isEmpty() ? textOf(entry, "term") + u'|' + textOf(entry, "session") : id;
}

bool isCurrent(const QJsonObject& entry, const std::optional<QString>& term,
               const std::optional<QString>& session) {
    if (!term || term->isEmpty())
        return false;
    if (termLabel(textOf(entry, "term")) != termLabel(*term))
        return false;
    const QString own = textOf(entry, "session");
    return own.isEmpty() || !session || session->isEmpty() || own == *session;
}

QString figure(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace

bool ChartData::isEmpty() const {
    return rows.isEmpty();
}

QString ChartData::description() const {
    if (rows.isEmpty())
        return emptyText;
    QStringList parts;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype c = 0; c < row.size() && c < columns.size(); ++c)
            cells << columns[c] + QStringLiteral(": ") + row[c];
        parts << cells.join(QStringLiteral(", "));
    }
    QStringList all = parts;
    all += notes;
    return all.join(QStringLiteral("; "));
}

ChartPalette ChartPalette::fromTheme(const ThemeTokens& t) {
    return {t.text, t.textMuted, t.border, {t.accent, t.waiting.text, t.good.text, t.info.text, t.bad.text}};
}

ChartPalette ChartPalette::print() {
    // Paper: black text, and greys that stay apart when printed without colour.
    return {Qt::black,
            QColor(0x44, 0x44, 0x44),
            QColor(0xBB, 0xBB, 0xBB),
            {QColor(0x22, 0x22, 0x22), QColor(0x99, 0x99, 0x99), QColor(0x55, 0x55, 0x55),
             QColor(0xCC, 0xCC, 0xCC)}};
}

namespace dashboard::charts {

QString showTableText(bool table) {
    return table ? QStringLiteral("Show as chart") : QStringLiteral("Show as table");
}

QString noFeesText() {
    return QStringLiteral("No fees recorded this term");
}

QString noExpensesText() {
    return QStringLiteral("No expenses recorded this term");
}

ChartData gender(const QJsonObject& overview) {
    ChartData c;
    c.kind = ChartData::Kind::Share;
    c.id = QStringLiteral("gender");
    c.title = QStringLiteral("Gender Split");
    c.subtitle = QStringLiteral("Active students by gender");
    c.columns = {QStringLiteral("Gender"), QStringLiteral("Students"), QStringLiteral("Share")};
    c.numberColumns = {1, 2};
    c.emptyText = QStringLiteral("No students recorded by gender");
    ChartData::Series students{QStringLiteral("Students"), {}};
    double total = 0;
    const QJsonArray list = analytics(overview, "genderDistribution");
    for (const QJsonValue& v : list)
        total += std::max(0.0, numberOf(v.toObject(), {"count", "total", "totalStudents"}));
    for (const QJsonValue& v : list) {
        const QJsonObject entry = v.toObject();
        QString name = textOf(entry, "gender");
        if (name.isEmpty())
            name = textOf(entry, "_id");
        const double count = numberOf(entry, {"count", "total", "totalStudents"});
        c.categories << capitalised(name);
        students.values << std::max(0.0, count);
        const int share = total > 0 ? int(std::lround(std::max(0.0, count) / total * 100)) : 0;
        c.rows << QStringList{capitalised(name), formatCount(qint64(std::llround(count))),
                              QStringLiteral("%1 %").arg(share)};
    }
    c.series = {students};
    return c;
}

ChartData finance(const QJsonObject& overview, const std::optional<QString>& currentTerm,
                  const std::optional<QString>& currentSession) {
    ChartData c;
    c.kind = ChartData::Kind::Grouped;
    c.id = QStringLiteral("finance");
    c.title = QStringLiteral("Fees and Expenses by Term");
    c.subtitle = QStringLiteral("School fees collected beside expenses recorded");
    c.columns = {QStringLiteral("Term"), QStringLiteral("Fees collected"), QStringLiteral("Expenses")};
    c.numberColumns = {1, 2};
    c.emptyText = QStringLiteral("No fees or expenses recorded yet");
    // Terms in the order they first come, fees first.
    QStringList keys;
    QHash<QString, QString> names;
    QHash<QString, double> fees, expenses;
    bool feesNow = false, expensesNow = false;
    const auto take = [&](const char* member, QHash<QString, double>& into, bool& now) {
        for (const QJsonValue& v : analytics(overview, member)) {
            const QJsonObject entry = v.toObject();
            const QString key = termKey(entry);
            if (!keys.contains(key)) {
                keys << key;
                names.insert(key, termName(entry));
            }
            const double amount = numberOf(entry, {"totalAmount", "amount", "total"});
            into[key] += amount;
            if (amount != 0 && isCurrent(entry, currentTerm, currentSession))
                now = true;
        }
    };
    take("feesByTerm", fees, feesNow);
    take("expensesByTerm", expenses, expensesNow);
    ChartData::Series feeSeries{QStringLiteral("Fees collected"), {}};
    ChartData::Series expenseSeries{QStringLiteral("Expenses"), {}};
    for (const QString& key : keys) {
        c.categories << names.value(key);
        feeSeries.values << fees.value(key);
        expenseSeries.values << expenses.value(key);
        c.rows << QStringList{names.value(key), formatNaira(fees.value(key)),
                              formatNaira(expenses.value(key))};
    }
    c.series = {feeSeries, expenseSeries};
    if (!feesNow)
        c.notes << noFeesText();
    if (!expensesNow)
        c.notes << noExpensesText();
    return c;
}

ChartData topStudents(const QJsonObject& overview, const std::optional<QString>& currentTerm,
                      const std::optional<QString>& currentSession) {
    ChartData c;
    c.kind = ChartData::Kind::Ranked;
    c.id = QStringLiteral("topStudents");
    c.title = QStringLiteral("Top Students This Term");
    c.columns = {QStringLiteral("Rank"), QStringLiteral("Student"), QStringLiteral("Class"),
                 QStringLiteral("Average")};
    c.numberColumns = {0, 3};
    c.emptyText = QStringLiteral("No results recorded this term");
    const QJsonArray terms = analytics(overview, "topStudentsByTerm");
    QJsonObject chosen;
    for (const QJsonValue& v : terms) {
        if (isCurrent(v.toObject(), currentTerm, currentSession))
            chosen = v.toObject();
    }
    // Without a current term known, the latest term the service lists.
    if (chosen.isEmpty() && (!currentTerm || currentTerm->isEmpty()) && !terms.isEmpty())
        chosen = terms.last().toObject();
    c.subtitle = chosen.isEmpty() ? QStringLiteral("Best averages of the term")
                                  : QStringLiteral("Best averages of the ") + termName(chosen);
    ChartData::Series averages{QStringLiteral("Average"), {}};
    const QJsonArray students = chosen.value(QLatin1String("students")).toArray();
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QJsonObject s = students.at(i).toObject();
        const double average = numberOf(s, {"average", "averageScore"});
        // Ranked in the order the service sends them (its `position` is the place within the class).
        const QString position = QString::number(i + 1);
        QString name = textOf(s, "name");
        if (name.isEmpty())
            name = textOf(s, "registrationNumber");
        c.categories << name;
        averages.values << average;
        c.rows << QStringList{position, name, textOf(s, "classCode"), figure(average)};
    }
    c.series = {averages};
    return c;
}

void paint(QPainter& p, const QRectF& area, const ChartData& chart, const ChartPalette& palette) {
    if (chart.isEmpty() || chart.series.isEmpty() || area.width() < 40 || area.height() < 40)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(p.font());
    const qreal line = fm.height();
    const auto colour = [&palette](qsizetype i) {
        return palette.series.isEmpty() ? palette.text : palette.series[i % palette.series.size()];
    };
    const auto legend = [&](qreal y, const QStringList& names) {
        qreal x = area.left();
        for (qsizetype i = 0; i < names.size(); ++i) {
            p.fillRect(QRectF(x, y + line * 0.2, line * 0.6, line * 0.6), colour(i));
            x += line * 0.9;
            p.setPen(palette.text);
            const QString text = fm.elidedText(names[i], Qt::ElideRight, area.right() - x);
            p.drawText(QPointF(x, y + fm.ascent()), text);
            x += fm.horizontalAdvance(text) + line;
        }
    };

    if (chart.kind == ChartData::Kind::Share) {
        const QList<double>& values = chart.series.first().values;
        double total = 0;
        for (double v : values)
            total += v;
        const QRectF bar(area.left(), area.top(), area.width(), std::min(28.0, area.height() / 3));
        qreal x = bar.left();
        for (qsizetype i = 0; i < values.size() && total > 0; ++i) {
            const qreal w = bar.width() * values[i] / total;
            p.fillRect(QRectF(x, bar.top(), w, bar.height()), colour(i));
            x += w;
        }
        QStringList names;
        for (qsizetype i = 0; i < chart.rows.size(); ++i)
            names << chart.rows[i].value(0) + u' ' + chart.rows[i].value(1) + QStringLiteral(" (") +
                         chart.rows[i].value(2) + u')';
        for (qsizetype i = 0; i < names.size(); ++i) {
            const qreal y = bar.bottom() + line * 0.6 + i * line * 1.3;
            if (y + line > area.bottom())
                break;
            p.fillRect(QRectF(area.left(), y + line * 0.2, line * 0.6, line * 0.6), colour(i));
            p.setPen(palette.text);
            p.drawText(QPointF(area.left() + line * 0.9, y + fm.ascent()),
                       fm.elidedText(names[i], Qt::ElideRight, area.width() - line));
        }
    } else if (chart.kind == ChartData::Kind::Grouped) {
        QStringList names;
        for (const ChartData::Series& s : chart.series)
            names << s.name;
        legend(area.top(), names);
        double top = 0;
        for (const ChartData::Series& s : chart.series)
            for (double v : s.values)
                top = std::max(top, v);
        const QRectF plot(area.left(), area.top() + line * 1.6, area.width(), area.height() - line * 3.2);
        p.setPen(QPen(palette.grid, 1));
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        const qsizetype groups = chart.categories.size();
        const qreal groupWidth = plot.width() / std::max<qsizetype>(1, groups);
        const qreal barWidth = std::min(36.0, groupWidth * 0.8 / std::max<qsizetype>(1, chart.series.size()));
        for (qsizetype g = 0; g < groups; ++g) {
            const qreal middle = plot.left() + groupWidth * (g + 0.5);
            const qreal start = middle - barWidth * chart.series.size() / 2;
            for (qsizetype s = 0; s < chart.series.size(); ++s) {
                const double v = chart.series[s].values.value(g);
                const qreal h = top > 0 ? plot.height() * std::max(0.0, v) / top : 0;
                p.fillRect(QRectF(start + s * barWidth, plot.bottom() - h, barWidth - 2, h), colour(s));
            }
            p.setPen(palette.muted);
            const QString label = fm.elidedText(chart.categories[g], Qt::ElideRight, groupWidth - 4);
            p.drawText(QRectF(middle - groupWidth / 2, plot.bottom() + 4, groupWidth, line), Qt::AlignHCenter,
                       label);
        }
    } else {
        const qsizetype n = chart.categories.size();
        double top = 0;
        for (double v : chart.series.first().values)
            top = std::max(top, v);
        const qreal rowHeight = std::min(line * 1.8, area.height() / std::max<qsizetype>(1, n));
        const qreal labelWidth = area.width() * 0.42;
        const qreal valueWidth = fm.horizontalAdvance(QStringLiteral("100.00")) + 8;
        for (qsizetype i = 0; i < n; ++i) {
            const qreal y = area.top() + i * rowHeight;
            if (y + line > area.bottom())
                break;
            const double v = chart.series.first().values.value(i);
            p.setPen(palette.text);
            p.drawText(QRectF(area.left(), y, labelWidth - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(chart.categories[i], Qt::ElideRight, labelWidth - 8));
            const qreal room = area.width() - labelWidth - valueWidth;
            const qreal w = top > 0 ? room * std::max(0.0, v) / top : 0;
            p.fillRect(QRectF(area.left() + labelWidth, y + rowHeight * 0.25, w, rowHeight * 0.5), colour(0));
            p.drawText(QRectF(area.right() - valueWidth, y, valueWidth, rowHeight),
                       Qt::AlignVCenter | Qt::AlignRight, chart.rows[i].value(3));
        }
    }
    p.restore();
}

} // namespace dashboard::charts

} // namespace zentrova
