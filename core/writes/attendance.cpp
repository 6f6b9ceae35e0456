#include "core/writes/attendance.h"

#include "core/writes/endpoints.h"

namespace zentrova::writes {

MutationDescriptor saveRegister(const Register& body) {
    return describe(Write::SaveRegister, registerJson(body));
}

} // namespace zentrova::writes
