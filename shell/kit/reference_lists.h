#pragma once

#include "shell/kit/records.h"
#include "shell/kit/screen_model.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace zentrova {

class ApiClient;
struct ApiResponse;
struct WholeList;

// One typed loader per reference list, each sending the request value of `requests::` (so the offline
// cache answers it by the sync-down's key) and reading the list the way the service sends it. They
// raise the client's failure, and a list that may come as the envelope's data raises when it is none;
// ScreenModel::load words it.
namespace lists {

QCoro::Task<kit::Fetched<QList<SessionRecord>>> sessions(ApiClient* api); // body `sessions`
QCoro::Task<kit::Fetched<QList<TermRecord>>> terms(ApiClient* api);       // body `terms`
QCoro::Task<kit::Fetched<QList<SectionRecord>>> sections(ApiClient* api); // body `sections`
// The envelope's groups flattened; formMaster is the service's.
QCoro::Task<kit::Fetched<QList<ClassArm>>> classes(ApiClient* api);
QCoro::Task<kit::Fetched<QList<SubjectRecord>>> subjects(ApiClient* api); // body `subjects`, else data
QCoro::Task<kit::Fetched<QList<StaffRecord>>> staff(ApiClient* api);      // body `staffMembers`, else data
QCoro::Task<kit::Fetched<QList<StaffRecord>>> teachers(ApiClient* api);   // the same, teachers only

// Where an answer came from.
kit::Origin originOf(const ApiResponse& response);
// Whether a list read across its pages holds every record.
kit::Coverage coverageOf(const WholeList& whole);

} // namespace lists

} // namespace zentrova
