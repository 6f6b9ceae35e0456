// The students screen's flows over many students at once: bulk admission, promotion and graduation.
#include "people/students_model.h"

#include "core/school_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

namespace zentrova {

namespace {

using Dialog = StudentsModel::Dialog;

Q_LOGGING_CATEGORY(lcStudents, "students")

QStringList textsOf(const QJsonValue& list) {
    // Takes plain strings and objects with a string "message", and skips other entries. For
    // example, ["a", {"message": "b"}, 3] gives "a" and "b". A value that is no array gives an
    // empty list, because toArray() is then empty.
    QStringList out;
    for (const QJsonValue& v : list.toArray()) {
        if (v.isString())
            out.append(v.toString());
        else if (v.isObject() && v.toObject().value(QLatin1String("message")).isString())
            out.append(v.toObject().value(QLatin1String("message")).toString());
    }
    return out;
}

// The answer's `createdCount`, else the number of rows sent.
int admittedCount(const QJsonValue& body, int sent) {
    // A body that is no object, or has no numeric count, falls back to the rows sent. With 30
    // sent, a createdCount of 28 gives 28, and an empty body gives 30.
    const QJsonValue created = body.toObject().value(QLatin1String("createdCount"));
    return created.isDouble() ? created.toInt() : sent;
}

} // namespace

void StudentsModel::openBulk() {
    m_state.importRows.clear();
    m_state.importErrors.clear();
    m_state.dialog.show(Dialog::Bulk);
    commit();
}

void StudentsModel::readImportFile(const QString& path) {
    // The result goes through takeImportSheet(), which decides whether it still counts and turns a
    // failed read into the dialog's error text.
    takeImportSheet(readSpreadsheet(path));
}

void StudentsModel::takeImportSheet(const SpreadsheetReadResult& result) {
    // A sheet that arrives when the bulk dialog is not open is dropped, so it cannot change the
    // state behind another dialog.
    if (!m_state.dialog.isOpen(Dialog::Bulk))
        return;
    m_state.importErrors.clear();
    if (!result.ok()) {
        qCWarning(lcStudents).noquote() << "Spreadsheet not read:" << spreadsheetErrorName(result.error);
        // The rows of an earlier sheet go too. Otherwise they could still be submitted beneath an
        // error about the newer file.
        m_state.importRows.clear();
        m_state.dialog.error = bulk::parseFailedText();
    } else {
        // The rows are worked out here, with the classes loaded at this moment.
        m_state.importRows = bulk::rowsFrom(result.sheet, m_state.classes);
        m_state.dialog.error.clear();
    }
    commit();
}

void StudentsModel::clearImportRows() {
    // The rows must stay while a save runs, since a refusal leaves them in place for another try
    // and lists its errors beside them.
    if (m_state.saving)
        return;
    m_state.importRows.clear();
    m_state.importErrors.clear();
    m_state.dialog.error.clear();
    commit();
}

void StudentsModel::setBulkError(const QString& text) {
    if (!m_state.dialog.isOpen(Dialog::Bulk))
        return;
    m_state.dialog.error = text;
    commit();
}

QCoro::Task<bool> StudentsModel::submitBulk() {
    if (m_state.saving || !m_state.dialog.isOpen(Dialog::Bulk))
        co_return false;
    const QList<bulk::ImportRow> kept = bulk::keptRows(m_state.importRows);
    if (kept.isEmpty())
        co_return false;
    if (const QString stop = bulk::stopMessage(kept); !stop.isEmpty()) {
        m_state.dialog.error = stop;
        m_state.importErrors.clear();
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    m_state.importErrors.clear();
    const int sent = int(kept.size());
    const QList<bulk::ImportRow> all = m_state.importRows;
    QCoro::Task<kit::WriteResult> sending = write(
        {bulk::bulkWrite(kept), kit::MessagePolicy::write(bulk::failedText()), &m_state.saving},
        [this, sent, kept, all](const kit::WriteResult& r) {
            if (r.refused()) {
                // The rows stay; nothing tells which of them the service would have taken.
                m_state.dialog.error = r.error;
                m_state.importErrors.clear();
                for (const QString& e : textsOf(r.data.toObject().value(QLatin1String("errors"))))
                    m_state.importErrors.append(bulk::namedRefusal(e, kept));
                return;
            }
            // The dashboard counts what the service admitted, once; a queued import counts nothing yet.
            const int added = r.sent() ? admittedCount(r.data, sent) : 0;
            m_school->addStudentCount(added, true);
            m_state.dialog.close(Dialog::Bulk);
            m_state.importRows.clear();
            if (r.queued()) {
                // A replay later hands its answer to nobody: the new passwords are never kept on disk.
                setNotice(bulk::queuedText());
                return;
            }
            setNotice(bulk::admittedNotice(added, sent, all));
            handOver(extractCredentials(r.data));
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void StudentsModel::openPromote() {
    // The last values stay; the session starts at the first loaded one.
    if (!m_state.promotion.sessionPreset && !m_state.sessions.isEmpty()) {
        // sessionPreset records that a session was settled, so later openings keep it. With no
        // sessions loaded the flag stays false and the next opening tries again.
        m_state.promotion.sessionId = m_state.sessions.first().id;
        m_state.promotion.sessionPreset = true;
    }
    m_state.dialog.show(Dialog::Promote);
    commit();
}

void StudentsModel::setPromotionForm(const promotion::Form& form) {
    promotion::Form next = form;
    // Exclusions are student ids of the class being left, so they mean nothing once another class
    // is picked.
    if (next.fromClassId != m_state.promotion.fromClassId)
        next.excluded.clear();
    // A session picked by hand counts as settled too; without this, openPromote() could replace it
    // with the first one.
    if (next.sessionId != m_state.promotion.sessionId)
        next.sessionPreset = true;
    // Compared after the adjustments above, so a form that ends up equal to the stored one causes
    // no commit.
    if (next == m_state.promotion)
        return;
    m_state.promotion = next;
    commit();
}

void StudentsModel::setExcluded(const QString& studentId, bool excluded) {
    const bool was = m_state.promotion.excluded.contains(studentId);
    if (was == excluded)
        return;
    if (excluded)
        m_state.promotion.excluded.insert(studentId);
    else
        m_state.promotion.excluded.remove(studentId);
    commit();
}

QList<StudentRecord> StudentsModel::promotionList() const {
    // Worked out from the loaded students on each call, so a reload or a change of class shows
    // without a stored list to keep in step.
    return promotion::studentsOf(m_state.students.items, m_state.promotion.fromClassId);
}

int StudentsModel::promotionCount() const {
    return promotion::moveCount(promotionList(), m_state.promotion.excluded);
}

QCoro::Task<bool> StudentsModel::submitPromotion() {
    if (m_state.promoting || !m_state.dialog.isOpen(Dialog::Promote))
        co_return false;
    // A copy, so the form that was checked is also the one that is sent, even if the state changes
    // meanwhile.
    const promotion::Form form = m_state.promotion;
    if (form.fromClassId.isEmpty() || form.toClassId.isEmpty()) {
        showAlert(QString::fromLatin1("Promotion"), promotion::bothNeededText());
        commit();
        co_return false;
    }
    QCoro::Task<kit::WriteResult> sending = write(
        {promotion::promotionWrite(form), kit::MessagePolicy::write(promotion::failedText()),
         &m_state.promoting},
        [this](const kit::WriteResult& r) {
            if (r.refused()) {
                showAlert(QString::fromLatin1("Promotion not saved"), r.error);
                return;
            }
            m_state.dialog.close(Dialog::Promote);
            // The exclusions end with the promotion they were made for, while the classes and
            // session stay for the next opening. After a refusal the handler returns earlier and
            // everything is kept.
            m_state.promotion.excluded.clear();
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

void StudentsModel::openGraduate() {
    m_state.graduation = {};
    m_state.graduate.candidate.reset();
    m_state.dialog.show(Dialog::Graduate);
    commit();
}

void StudentsModel::setGraduationClass(const QString& classId) {
    if (m_state.graduation.classId == classId)
        return;
    m_state.graduation.classId = classId;
    // The state stores the exceptions, so an empty set means that all candidates of the new class
    // are ticked.
    m_state.graduation.unticked.clear();
    commit();
}

void StudentsModel::setTicked(const QString& studentId, bool ticked) {
    // Ticked means absent from the unticked set, hence the reversed insert and remove below:
    // unticking a student inserts the id, ticking removes it.
    const bool wasTicked = !m_state.graduation.unticked.contains(studentId);
    if (wasTicked == ticked)
        return;
    if (ticked)
        m_state.graduation.unticked.remove(studentId);
    else
        m_state.graduation.unticked.insert(studentId);
    commit();
}

QList<StudentRecord> StudentsModel::graduationCandidates() const {
    return graduation::candidates(m_state.students.items, m_state.graduation.classId);
}

int StudentsModel::graduationCount() const {
    return int(graduation::tickedIds(graduationCandidates(), m_state.graduation.unticked).size());
}

void StudentsModel::askGraduate() {
    if (m_state.dialog.isOpen(Dialog::Graduate) && graduationCount() > 0)
        changeIf(m_state.graduate.ask(graduationCount()));
}

void StudentsModel::cancelGraduate() {
    changeIf(m_state.graduate.cancel());
}

QCoro::Task<bool> StudentsModel::confirmGraduate() {
    if (!m_state.graduate.asking())
        co_return false;
    const QStringList ids = graduation::tickedIds(graduationCandidates(), m_state.graduation.unticked);
    if (ids.isEmpty()) {
        m_state.graduate.candidate.reset();
        commit();
        co_return false;
    }
    const int count = int(ids.size());
    QCoro::Task<kit::WriteResult> sending = write(
        {graduation::graduationWrite(ids), kit::MessagePolicy::write(graduation::failedText()),
         &m_state.graduate.busy},
        [this, count](const kit::WriteResult& r) {
            m_state.graduate.candidate.reset();
            if (r.refused()) {
                showAlert(QString::fromLatin1("Graduation not saved"), r.error);
                return;
            }
            m_state.dialog.close(Dialog::Graduate);
            m_state.graduation.unticked.clear();
            setNotice(r.queued() ? graduation::queuedText() : graduation::doneText(count));
        },
        [this] { return loadStudents(true); });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

} // namespace zentrova
