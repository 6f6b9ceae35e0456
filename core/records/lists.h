#pragma once

#include "core/records/classes.h"
#include "core/records/fetched.h"
#include "core/records/periods.h"
#include "core/records/staff.h"
#include "core/records/subjects.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace zentrova {

class ApiClient;
struct ApiResponse;
struct WholeList;

// One typed loader per reference list, each sending the request value of `requests::` (so the offline
// cache answers it by the sync-down's key) and reading the list the way the service sends it. They
// raise the client's failure, and a list that may come as the envelope's data raises when it is none;
// a screen model words it.
namespace lists {

QCoro::Task<records::Fetched<QList<SessionRecord>>> sessions(ApiClient* api); // body `sessions`
QCoro::Task<records::Fetched<QList<TermRecord>>> terms(ApiClient* api);       // body `terms`
QCoro::Task<records::Fetched<QList<SectionRecord>>> sections(ApiClient* api); // body `sections`
// The envelope's groups flattened; formMaster is the service's.
QCoro::Task<records::Fetched<QList<ClassArm>>> classes(ApiClient* api);
QCoro::Task<records::Fetched<QList<SubjectRecord>>> subjects(ApiClient* api); // body `subjects`, else data
QCoro::Task<records::Fetched<QList<StaffRecord>>> staff(ApiClient* api);    // body `staffMembers`, else data
QCoro::Task<records::Fetched<QList<StaffRecord>>> teachers(ApiClient* api); // the same, teachers only

// Where an answer came from.
records::Origin originOf(const ApiResponse& response);
// Whether a list read across its pages holds every record.
records::Coverage coverageOf(const WholeList& whole);

} // namespace lists

} // namespace zentrova
