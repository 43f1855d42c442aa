/*
 * Keeps each thread's record of its last failure. An OperationScope names the operation on entry
 * and clears it on exit, and About or AboutLater attach what it works on. RecordFailure, reached
 * through Fail, copies the operation, error, cause and subject into the record that
 * ZovozuPlatformLastFailure hands out. All state is thread_local, so one thread never sees or
 * overwrites another's failures.
 */
#include "platform/Failure.h"

#include <ZovozuPlatformControl.h>

#include <cstring>

namespace zovozu_platform {

namespace {

struct Record {
    std::string operation;
    DWORD error = 0;
    const char* origin = "";
    int code = 0;
    std::string text;
    std::string subject;
};

// The last failure on this thread, and the operation under way.
thread_local Record lastFailure;
thread_local const char* currentOperation = nullptr;
thread_local std::string currentSubject;
thread_local std::string (*describeSubject)(const void*) = nullptr;
thread_local const void* subjectToDescribe = nullptr;

// Clears both forms of subject, so the latest About or AboutLater is the only one that counts.
void ForgetSubject()
{
    currentSubject.clear();
    describeSubject = nullptr;
    subjectToDescribe = nullptr;
}

} // namespace

Cause ErrnoCause(int error)
{
    Cause cause;
    cause.origin = "errno";
    cause.code = error;
    cause.text = std::strerror(error);
    return cause;
}

Cause SeamCause()
{
    Cause cause;
    cause.origin = "seam";
    cause.text = "failed on request (ZovozuPlatformFailNext)";
    return cause;
}

OperationScope::OperationScope(const char* name)
{
    currentOperation = name;
    ForgetSubject();
}

OperationScope::~OperationScope()
{
    currentOperation = nullptr;
    ForgetSubject();
}

void OperationScope::About(std::string subject)
{
    ForgetSubject();
    currentSubject = std::move(subject);
}

void OperationScope::AboutLater(std::string (*describe)(const void*), const void* what)
{
    ForgetSubject();
    describeSubject = describe;
    subjectToDescribe = what;
}

void RecordFailure(DWORD error, const Cause& cause)
{
    lastFailure.operation = currentOperation != nullptr ? currentOperation : "";
    lastFailure.error = error;
    lastFailure.origin = cause.origin;
    lastFailure.code = cause.code;
    lastFailure.text = cause.text;
    // The describe function runs only here, on failure, so the pointer given to AboutLater must
    // stay valid until the scope ends.
    lastFailure.subject = describeSubject != nullptr ? describeSubject(subjectToDescribe) : currentSubject;
}

} // namespace zovozu_platform

BOOL ZovozuPlatformLastFailure(ZovozuPlatformFailure* failure)
{
    using zovozu_platform::lastFailure;
    if (failure == nullptr)
        return FALSE;
    // These point into the thread's record and can be used only until the next failure on that
    // thread overwrites it.
    failure->operation = lastFailure.operation.c_str();
    failure->error = lastFailure.error;
    failure->origin = lastFailure.origin;
    failure->code = lastFailure.code;
    failure->text = lastFailure.text.c_str();
    failure->subject = lastFailure.subject.c_str();
    // FALSE when the record names no operation: nothing has failed on this thread yet, or a
    // failure was recorded outside any OperationScope.
    return lastFailure.operation.empty() ? FALSE : TRUE;
}
