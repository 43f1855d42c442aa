/* A minimal host of ZovozuDOZ in C: posts a status, says how it went.
     host-c USER PASSWORD STATUS OUTPUT [HOST:PORT]
   With HOST:PORT the stand-in platform routes the service's fixed host
   there, for example to a local tools/status-service (not on Windows,
   whose internet library has no routing). */
#include <ZovozuDOZ.h>
#ifndef _WIN32
#include <ZovozuPlatformControl.h>
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ASCII to the platform's wide text: enough for an example. */
static WCHAR* Wide(const char* text)
{
    size_t length = strlen(text);
    WCHAR* wide = calloc(length + 1, sizeof *wide);
    for (size_t i = 0; wide != NULL && i < length; ++i)
        wide[i] = (unsigned char)text[i];
    return wide;
}

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: %s USER PASSWORD STATUS OUTPUT [HOST:PORT]\n", argv[0]);
        return 2;
    }
#ifndef _WIN32
    char rule[512];
    snprintf(rule, sizeof rule, "%s:%d:%s", ZOVOZUDOZ_SERVICE_HOST, ZOVOZUDOZ_SERVICE_PORT, argc == 6 ? argv[5] : "");
    if (argc == 6 && !ZovozuPlatformAddRoute(rule)) {
        fprintf(stderr, "not a HOST:PORT: %s\n", argv[5]);
        return 2;
    }
#endif
    WCHAR* user = Wide(argv[1]);
    WCHAR* password = Wide(argv[2]);
    WCHAR* status = Wide(argv[3]); /* sent as given: form-encode it ("+" for a space) */
    WCHAR* output = Wide(argv[4]);
    /* 999: the exchange ran to its end, and the reply is in OUTPUT, whole (or
       there is no file: it could not be saved). Any other result names the
       step that failed, and nothing was left open. */
    int result = NorrikSend(user, password, status, output);
    printf("%d: %s\n", result, NorrikResultMeaning(result));
    free(user);
    free(password);
    free(status);
    free(output);
    return result == NORRIK_DONE ? 0 : 1;
}
