#pragma once

#include "shell/theme_tokens.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace zentrova::kit {

// One column of a screen's table.
struct TableColumn {
    enum class Kind { Text, Number, Chip, Actions };
    QString title;
    int minWidth = 120; // kept at the smallest window; the text elides below it
    Kind kind = Kind::Text;
};

// A button of a row: the word on it, and the action's id the screen receives.
struct RowAction {
    QString id;
    QString text; // "Make Active"; its accessible name adds the row: "Make Active 2030/2031"
    bool destructive = false;
    // Not a button of its own: listed under the row's "More" button (and, like every action, in the
    // row's menu and accessible name), for tables whose rows have no room for all their buttons.
    bool underMore = false;
    // The longer title of a short button ("View Full Profile" for "View"): its tooltip, and the words of
    // its menu entry and accessible name. Empty: the text.
    QString title = {};

    const QString& fullTitle() const { return title.isEmpty() ? text : title; }
};

// The id of that button; it opens the menu of the actions under it and is never triggered itself.
inline constexpr const char* kMoreActionId = "__more";
// The words of the button that holds a row's actions marked underMore.
QString moreActionText();
// The buttons a row shows: its actions less those under "More", then "More" when there are any.
QList<RowAction> shownActions(const QList<RowAction>& actions);

// The base of the screens' tables: columns, row actions and their names. Rows are painted by delegates,
// never by widgets in cells, so the table holds no editors and Tab leaves it.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ToneRole = Qt::UserRole + 1, // a chip's Tone, as int
        ActionsRole,                 // the row's action texts (QStringList)
        ActionNamesRole,             // their accessible names (QStringList)
        KeyRole,                     // the row's identity
    };

    explicit TableModel(QList<TableColumn> columns, QObject* parent = nullptr);

    const QList<TableColumn>& columns() const { return m_columns; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    virtual QList<RowAction> actions(int row) const = 0;
    // What names the row in its actions' accessible names ("2030/2031").
    virtual QString rowName(int row) const = 0;
    virtual QString keyAt(int row) const = 0;
    // "Make Active 2030/2031".
    QString actionName(int row, const RowAction& action) const;
    // The row of a key; -1 when none.
    int rowOf(const QString& key) const;

    // Emits actionTriggered for the row's action of that id (when the row has it).
    void trigger(int row, const QString& actionId);

signals:
    void actionTriggered(const QString& actionId, const QString& rowKey);

protected:
    // Values of the Actions column, shared by every table; invalid for a row without actions (the
    // record's own cell then speaks, e.g. " Current Active").
    QVariant actionsData(int row, int role) const;
    // A cell's tooltip, shown as text even when it looks like markup.
    static QVariant plainTipData(const QVariant& tip);

private:
    QList<TableColumn> m_columns;
};

// Cells read from the record column by column, for RecordTableModel::Spec::cell: each column's text (shown,
// and read on the accessibility bus), a chip's tone, and a tooltip. A column without text (the actions)
// gives nothing.
//     spec.cell = kit::Cells<Expense>{{{expenses::titleText}, {expenses::amountText},
//                                      {expenses::statusText, expenses::statusTone}, {}}};
template <typename Row> struct Cells {
    struct Cell {
        std::function<QString(const Row&)> text;
        std::function<Tone(const Row&)> tone;
        std::function<QString(const Row&)> tip;
    };
    QList<Cell> cells;

    QVariant operator()(const Row& row, int column, int role) const {
        if (column < 0 || column >= cells.size())
            return {};
        const Cell& c = cells.at(column);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return c.text ? QVariant(c.text(row)) : QVariant();
        case TableModel::ToneRole:
            return c.tone ? QVariant(int(c.tone(row))) : QVariant();
        case Qt::ToolTipRole:
            return c.tip ? QVariant(c.tip(row)) : QVariant();
        default:
            return {};
        }
    }
};

// A table of records of one type. Rows are matched by their key: a reload updates the rows that stayed
// (only the cells that changed are reported), removes and inserts the others, so the current row and
// the focus stay where they were.
template <typename Row> class RecordTableModel : public TableModel {
public:
    struct Spec {
        std::function<QString(const Row&)> key;
        std::function<QString(const Row&)> name; // the row in action names
        // A cell's value for a role (DisplayRole, ToneRole for chips, ToolTipRole ...).
        std::function<QVariant(const Row&, int column, int role)> cell;
        std::function<QList<RowAction>(const Row&)> actions = {};
    };

    RecordTableModel(QList<TableColumn> columns, Spec spec, QObject* parent = nullptr)
        : TableModel(std::move(columns), parent)
        , m_spec(std::move(spec)) {}

    const QList<Row>& rows() const { return m_rows; }
    const Row& at(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        if (role == KeyRole)
            return keyAt(index.row());
        if (columns().at(index.column()).kind == TableColumn::Kind::Actions) {
            const QVariant v = actionsData(index.row(), role);
            if (v.isValid() || role == ActionsRole || role == ActionNamesRole)
                return v;
        }
        if (role == Qt::TextAlignmentRole && columns().at(index.column()).kind == TableColumn::Kind::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole)
            return plainTipData(m_spec.cell(m_rows.at(index.row()), index.column(), role));
        return m_spec.cell(m_rows.at(index.row()), index.column(), role);
    }

    QList<RowAction> actions(int row) const override {
        return m_spec.actions && row >= 0 && row < m_rows.size() ? m_spec.actions(m_rows.at(row))
                                                                 : QList<RowAction>();
    }
    QString rowName(int row) const override { return m_spec.name(m_rows.at(row)); }
    QString keyAt(int row) const override { return m_spec.key(m_rows.at(row)); }

    void setRows(const QList<Row>& next) {
        // Rows that left, from the end so that the indexes before stay valid.
        QSet<QString> wanted;
        for (const Row& r : next)
            wanted.insert(m_spec.key(r));
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (wanted.contains(m_spec.key(m_rows.at(i))))
                continue;
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
        for (int i = 0; i < next.size(); ++i) {
            const QString key = m_spec.key(next.at(i));
            int found = -1;
            for (int j = i; j < m_rows.size(); ++j) {
                if (m_spec.key(m_rows.at(j)) == key) {
                    found = j;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, next.at(i));
                endInsertRows();
                continue;
            }
            if (found != i) {
                beginMoveRows({}, found, found, {}, i);
                m_rows.move(found, i);
                endMoveRows();
            }
            update(i, next.at(i));
        }
    }

private:
    void update(int i, const Row& row) {
        const Row old = m_rows.at(i);
        m_rows[i] = row;
        int first = -1;
        int last = -1;
        for (int c = 0; c < columnCount(); ++c) {
            if (!cellChanged(old, row, c))
                continue;
            if (first < 0)
                first = c;
            last = c;
        }
        if (first >= 0)
            emit dataChanged(index(i, first), index(i, last));
    }
    // True when the cell reads differently.
    bool cellChanged(const Row& a, const Row& b, int c) const {
        if (columns().at(c).kind == TableColumn::Kind::Actions) {
            const QList<RowAction> x = m_spec.actions ? m_spec.actions(a) : QList<RowAction>();
            const QList<RowAction> y = m_spec.actions ? m_spec.actions(b) : QList<RowAction>();
            bool same = x.size() == y.size() && m_spec.name(a) == m_spec.name(b);
            for (qsizetype k = 0; same && k < x.size(); ++k)
                same = x[k].id == y[k].id && x[k].text == y[k].text && x[k].underMore == y[k].underMore;
            return !same;
        }
        for (int role : {int(Qt::DisplayRole), int(ToneRole), int(Qt::ToolTipRole)}) {
            if (m_spec.cell(a, c, role) != m_spec.cell(b, c, role))
                return true;
        }
        return false;
    }

    Spec m_spec;
    QList<Row> m_rows;
};

} // namespace zentrova::kit
