#include "assessment/score_table.h"

#include "assessment/grade_badge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QRegularExpression>

#include <limits>

namespace zentrova {

namespace {

// Typed values beyond the limits are kept; only the arrows keep to them.
constexpr double kTypedMax = 1e6;

// Uses Qt's default format of six significant digits without trailing zeros: 12.5 reads "12.5" and
// 12 reads "12".
QString scoreText(double value) {
    return QString::number(value);
}

} // namespace

ScoreTableModel::ScoreTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// Maps a column to its meaning. With two assessments the order is 0 name, 1 number, 2 and 3
// scores, 4 CA total, 5 exam, 6 total, 7 grade. A third assessment takes column 4 and moves the CA
// total and all after it one to the right. Columns past the end also count as Grade.
ScoreTableModel::Column ScoreTableModel::kind(int column) const {
    const int scores = int(scoresheet::fieldsFor(m_noOfCa).size()) - 1; // the assessments
    if (column == 0)
        return Column::Name;
    if (column == 1)
        return Column::RegNumber;
    if (column < 2 + scores)
        return Column::Score;
    if (column == 2 + scores)
        return Column::CaTotal;
    if (column == 3 + scores)
        return Column::Score; // the exam
    if (column == 4 + scores)
        return Column::Total;
    return Column::Grade;
}

// Must return a field for exactly the columns that kind() calls Score, because several callers
// dereference the result there without a check. It takes the last entry of the field list to be
// the exam, which sits apart, after the CA total.
std::optional<scoresheet::Field> ScoreTableModel::fieldAt(int column) const {
    const QList<scoresheet::Field> fields = scoresheet::fieldsFor(m_noOfCa);
    const int scores = int(fields.size()) - 1;
    if (column >= 2 && column < 2 + scores)
        return fields.at(column - 2);
    if (column == 3 + scores)
        return scoresheet::Field::Exam;
    return std::nullopt;
}

int ScoreTableModel::columnOf(scoresheet::Field field) const {
    for (int c = 0; c < columnCount(); ++c) {
        // An empty optional never equals a field, so columns without a score are passed over.
        if (fieldAt(c) == field)
            return c;
    }
    return -1;
}

// Works out the derived cells once, so that data() can return them on each repaint without
// calculating. It reads m_noOfCa and m_scale, which therefore have to be up to date before the
// call.
ScoreTableModel::Cells ScoreTableModel::cellsOf(const scoresheet::Row& row) const {
    return {scoresheet::oneDecimal(scoresheet::caTotal(row, m_noOfCa)),
            scoresheet::oneDecimal(scoresheet::total(row, m_noOfCa)),
            m_scale.grade(scoresheet::total(row, m_noOfCa))};
}

void ScoreTableModel::setRows(const QList<scoresheet::Row>& rows, int noOfCa, const grading::Scale& scale) {
    // Size, assessment count and grade bands have to match, and then the student ids in the same
    // order. A list that is merely sorted differently therefore counts as new. Comparing the sizes
    // first also keeps the index below within both lists.
    bool sameRows = noOfCa == m_noOfCa && rows.size() == m_rows.size() && scale.bands() == m_scale.bands();
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows[i].studentId == m_rows[i].studentId;
    if (!sameRows) {
        // A reset makes attached views drop their open editors and is therefore kept for a changed
        // layout or set of students.
        beginResetModel();
        // The count and scale are stored before cellsOf() runs, as it calculates with them.
        m_noOfCa = noOfCa;
        m_scale = scale;
        m_rows = rows;
        m_cells.clear();
        for (const scoresheet::Row& r : m_rows)
            m_cells.append(cellsOf(r));
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        const Cells cells = cellsOf(rows[i]);
        // The old row and cells are copied before they are overwritten, and the new ones are
        // stored before the first signal, because views answer dataChanged by reading data()
        // again.
        const scoresheet::Row before = m_rows[i];
        const Cells old = m_cells[i];
        m_rows[i] = rows[i];
        m_cells[i] = cells;
        // Changing the score in column 2 on a sheet with two assessments, for example, reports
        // column 2, then 4 and 6 if their one-decimal texts differ, and 7 only if the grade does.
        for (int c = 0; c < columnCount(); ++c) {
            bool changed = false;
            switch (kind(c)) {
            case Column::Name:
                changed = before.name != rows[i].name;
                break;
            case Column::RegNumber:
                changed = before.regNumber != rows[i].regNumber;
                break;
            case Column::Score:
                changed = before.score(*fieldAt(c)) != rows[i].score(*fieldAt(c));
                break;
            case Column::CaTotal:
                changed = old.caTotal != cells.caTotal;
                break;
            case Column::Total:
                changed = old.total != cells.total;
                break;
            case Column::Grade:
                changed = !(old.grade == cells.grade);
                break;
            }
            if (changed)
                emit dataChanged(index(int(i), c), index(int(i), c));
        }
    }
}

int ScoreTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScoreTableModel::columnCount(const QModelIndex& parent) const {
    // Six fixed columns plus the assessments: 9 for three, and 8 for any other count. This has to
    // agree with the layout in kind().
    return parent.isValid() ? 0 : (m_noOfCa == 3 ? 9 : 8);
}

QVariant ScoreTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const scoresheet::Row& row = m_rows[index.row()];
    const Cells& cells = m_cells[index.row()];
    const Column column = kind(index.column());
    // The custom roles answer with an invalid value in columns they do not apply to. paint()
    // relies on this to tell grade cells from the others.
    if (role == FieldRole) {
        const std::optional<scoresheet::Field> field = fieldAt(index.column());
        return field ? QVariant(int(*field)) : QVariant();
    }
    if (role == MaxRole) {
        const std::optional<scoresheet::Field> field = fieldAt(index.column());
        return field ? QVariant(scoresheet::maxScore(*field)) : QVariant();
    }
    if (role == ToneRole)
        return column == Column::Grade ? QVariant(int(cells.grade.tone)) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return column == Column::Name || column == Column::RegNumber || column == Column::Grade
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    // Reads as the column's label, " of ", the student's name, a colon and the score.
    // createEditor() cuts the text at the first colon, so a change of this form affects the
    // editor's name too.
    if (role == Qt::AccessibleTextRole && column == Column::Score)
        return headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString() +
               QStringLiteral(" of ") + row.name + QStringLiteral(": ") +
               scoreText(row.score(*fieldAt(index.column())));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Column::Name:
        return row.name;
    case Column::RegNumber:
        return row.regNumber;
    case Column::Score: {
        const double value = row.score(*fieldAt(index.column()));
        // The editor gets the number itself, while the view gets the formatted text.
        return role == Qt::EditRole ? QVariant(value) : QVariant(scoreText(value));
    }
    case Column::CaTotal:
        return cells.caTotal;
    case Column::Total:
        return cells.total;
    case Column::Grade:
        return cells.grade.displayGrade;
    }
    return {};
}

QVariant ScoreTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (kind(section)) {
    case Column::Name:
        return QStringLiteral("Student Name");
    case Column::RegNumber:
        return QStringLiteral("Reg Number");
    case Column::Score:
        return scoresheet::fieldLabel(*fieldAt(section));
    case Column::CaTotal:
        return QStringLiteral("Total CA");
    case Column::Total:
        return QStringLiteral("Total (100)");
    case Column::Grade:
        return QStringLiteral("Grade");
    }
    return {};
}

Qt::ItemFlags ScoreTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && kind(index.column()) == Column::Score)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ScoreTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if ((role != Qt::EditRole && role != EditStartRole) || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const std::optional<scoresheet::Field> field = fieldAt(index.column());
    if (!field)
        return false;
    if (role == EditStartRole) {
        emit editStarted(m_rows[index.row()].studentId, *field);
        return true;
    }
    emit scoreEdited(m_rows[index.row()].studentId, *field, value.toString());
    return true;
}

ScoreField::ScoreField(double max, QWidget* parent)
    : QDoubleSpinBox(parent)
    , m_max(max) {
    // The spin box range is far wider than the score limit, so typing 25 into a field with a limit
    // of 20 is not refused. The limit itself is applied in stepBy() and stepEnabled().
    setRange(-kTypedMax, kTypedMax);
    setDecimals(3);
    setSingleStep(0.5);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void ScoreField::stepBy(int steps) {
    // With a limit of 20, a step up from 19.8 gives 20.3 and is cut to 20. A step down from a
    // typed 25 gives 24.5 and also lands on 20, and a step up from -3 lands on 0.
    const double next = std::clamp(value() + steps * singleStep(), 0.0, m_max);
    setValue(next);
    selectAll();
}

QValidator::State ScoreField::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    // Digits, marks and a sign stay as typed ("1.000,5" too) so the sheet can say why it is refused.
    static const QRegularExpression partial(QStringLiteral("^\\s*[+-]?[\\d.,]*\\s*$"));
    if (scoresheet::parseScore(input))
        return QValidator::Acceptable;
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

double ScoreField::valueFromText(const QString& text) const {
    return std::clamp(scoresheet::readNumber(text), -kTypedMax, kTypedMax);
}

// The base class would judge by the wide typing range. Here a value above the limit can only go
// down, and one below zero only up.
QAbstractSpinBox::StepEnabled ScoreField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < m_max)
        enabled |= StepUpEnabled;
    if (value() > 0)
        enabled |= StepDownEnabled;
    return enabled;
}

ScoreTableView::ScoreTableView(QWidget* parent)
    : QTableView(parent) {
    setTabKeyNavigation(true);
}

QModelIndex ScoreTableView::editableAfter(const QModelIndex& from, bool forward) const {
    const QAbstractItemModel* m = model();
    if (!m || m->rowCount() == 0)
        return {};
    const int columns = m->columnCount();
    int row = from.isValid() ? from.row() : (forward ? 0 : m->rowCount() - 1);
    int column = from.isValid() ? from.column() : (forward ? -1 : columns);
    for (;;) {
        column += forward ? 1 : -1;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= m->rowCount())
            return {}; // past the last (or before the first) editable cell: out of the table
        const QModelIndex candidate = m->index(row, column);
        if (m->flags(candidate) & Qt::ItemIsEditable)
            return candidate;
    }
}

QModelIndex ScoreTableView::below(const QModelIndex& from) const {
    if (!from.isValid() || from.row() + 1 >= model()->rowCount())
        return {};
    return model()->index(from.row() + 1, from.column());
}

void ScoreTableView::ensureCurrent() {
    if (!model() || currentIndex().isValid())
        return;
    const QModelIndex first = editableAfter({}, true);
    if (first.isValid())
        setCurrentIndex(first);
}

QModelIndex ScoreTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveNext || action == MovePrevious)
        return editableAfter(currentIndex(), action == MoveNext);
    return QTableView::moveCursor(action, modifiers);
}

void ScoreTableView::leave(bool forward) {
    // Past the view's own Tab handling, which would stay inside.
    QWidget::focusNextPrevChild(forward);
}

void ScoreTableView::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        leave(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (tab && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        const QModelIndex next = editableAfter(currentIndex(), forward);
        if (next.isValid())
            setCurrentIndex(next);
        else
            leave(forward);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        const QModelIndex next = below(currentIndex());
        if (next.isValid())
            setCurrentIndex(next);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ScoreTableView::focusInEvent(QFocusEvent* event) {
    ensureCurrent();
    QTableView::focusInEvent(event);
}

void ScoreTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const QModelIndex from = currentIndex();
    // Only the close of the open editor moves on (a second close of the same editor does not).
    if (!indexWidget(from) && state() != EditingState) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next = editableAfter(from, hint == QAbstractItemDelegate::EditNextItem);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (next.isValid())
            setCurrentIndex(next);
        else
            leave(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Enter in a cell: the same column of the next student.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        const QModelIndex next = below(from);
        if (next.isValid())
            setCurrentIndex(next);
    }
}

QWidget* ScoreDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    auto* field = new ScoreField(index.data(ScoreTableModel::MaxRole).toDouble(), parent);
    field->setAccessibleName(index.data(Qt::AccessibleTextRole).toString().section(QLatin1Char(':'), 0, 0));
    field->setFrame(false);
    // Every change is taken at once: the text as typed (an empty field reads as 0).
    QPersistentModelIndex target(index);
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    model->setData(target, QVariant(), ScoreTableModel::EditStartRole);
    connect(field->edit(), &QLineEdit::textEdited, field, [model, target](const QString& text) {
        if (target.isValid())
            model->setData(target, text, Qt::EditRole);
    });
    connect(field, &QDoubleSpinBox::valueChanged, field, [model, target, field] {
        // The arrows change the value without an edit of the text.
        if (target.isValid() && !field->edit()->isModified())
            model->setData(target, field->cleanText(), Qt::EditRole);
    });
    return field;
}

void ScoreDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = static_cast<ScoreField*>(editor);
    const double value = index.data(Qt::EditRole).toDouble();
    // The model re-reads what is being typed: a cleared field (0) is left empty, not rewritten.
    if (scoresheet::readNumber(field->cleanText()) == value && field->edit()->isModified())
        return;
    // Without the blocker, setValue() would emit valueChanged and send the model's own value back
    // to it as an edit.
    const QSignalBlocker block(field);
    field->setValue(value);
    // Marks the text as coming from the model, so the next arrow step is passed on and the next
    // refresh may overwrite it.
    field->edit()->setModified(false);
}

// Runs when the view commits the editor, even if nothing was typed. It sends the raw text, as
// textEdited does, not the spin box's own reading of it.
void ScoreDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* field = static_cast<ScoreField*>(editor);
    model->setData(index, field->edit()->text(), Qt::EditRole);
}

void ScoreDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const QVariant tone = index.data(ScoreTableModel::ToneRole);
    // Only grade cells carry a tone; the rest are left to the base delegate.
    if (!tone.isValid()) {
        HoverRowDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // The style draws the cell's background and selection with no text, and the badge is then
    // painted over it with the grade inside.
    plain.text.clear();
    // The option may come without a widget, and the application style is used then.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
    paintGradeBadge(painter, option.rect.adjusted(8, 0, -8, 0), index.data().toString(),
                    grading::GradeTone(tone.toInt()));
}

} // namespace zentrova
