#ifndef ZOVOZU_PLATFORM_TEST_SEAM_H
#define ZOVOZU_PLATFORM_TEST_SEAM_H

namespace zovozu_platform {

// True when a test asked the next call of `operation` to fail; the request
// is used up by this answer.
bool SeamFails(const char* operation);

long ConnectTimeoutMs();
long IdleTimeoutMs();

} // namespace zovozu_platform

#endif
