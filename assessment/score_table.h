#pragma once

#include "assessment/scoresheet_rules.h"
#include "core/grading.h"
#include "shell/widgets/hover_row_delegate.h"

#include <QAbstractTableModel>
#include <QDoubleSpinBox>
#include <QTableView>

namespace zentrova {

// The table view's rows: the four score cells are edited in place, the totals and grade follow.
class ScoreTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { FieldRole = Qt::UserRole + 1, ToneRole, MaxRole, EditStartRole };

    explicit ScoreTableModel(QObject* parent = nullptr);

    // Rows are matched by student: a re-grade after one edit repaints only the cells that read differently.
    void setRows(const QList<scoresheet::Row>& rows, int noOfCa, const grading::Scale& scale);
    const QList<scoresheet::Row>& rows() const { return m_rows; }
    // The column of a score field, -1 when the sheet has no such column.
    int columnOf(scoresheet::Field field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A score typed into a cell: emitted as typed, the sheet's model reads it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void scoreEdited(const QString& studentId, scoresheet::Field field, const QString& text);
    // An editor opened on the cell: what it held then is what a refused score goes back to.
    void editStarted(const QString& studentId, scoresheet::Field field);

private:
    enum class Column { Name, RegNumber, Score, CaTotal, Total, Grade };
    struct Cells {
        QString caTotal;
        QString total;
        grading::Grade grade;
    };
    Column kind(int column) const;
    std::optional<scoresheet::Field> fieldAt(int column) const;
    Cells cellsOf(const scoresheet::Row& row) const;

    QList<scoresheet::Row> m_rows;
    QList<Cells> m_cells;
    int m_noOfCa = 2;
    grading::Scale m_scale;
};

// A score field: the arrows keep to the field's limits and the 0.5 step, while a typed value outside them
// is kept as typed.
class ScoreField : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit ScoreField(double max, QWidget* parent = nullptr);
    void stepBy(int steps) override;
    double limit() const { return m_max; }
    QLineEdit* edit() const { return lineEdit(); }

    // The sheet's own number rule, not the locale's: "17.5" and "17,5" alike; a text that can still become a
    // number is let through, so what is typed stays visible while the sheet names its problem.
    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    void fixup(QString& input) const override { Q_UNUSED(input); }

protected:
    StepEnabled stepEnabled() const override;
    // 12.5, not 12.500.
    QString textFromValue(double value) const override { return QString::number(value); }

private:
    double m_max;
};

// The score table by keyboard: the current cell shown from the start, Tab and Shift+Tab over the editable
// cells only (row by row), Enter to the same column of the next student, and Tab past the last editable
// cell (or Ctrl+Tab) out of the table.
class ScoreTableView : public QTableView {
    Q_OBJECT
public:
    explicit ScoreTableView(QWidget* parent = nullptr);
    // The first editable cell, when nothing is current yet.
    void ensureCurrent();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QModelIndex editableAfter(const QModelIndex& from, bool forward) const;
    QModelIndex below(const QModelIndex& from) const;
    void leave(bool forward);
};

// Opens a ScoreField on a score cell; every change is handed to the model at once.
class ScoreDelegate : public HoverRowDelegate {
    Q_OBJECT
public:
    using HoverRowDelegate::HoverRowDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace zentrova
