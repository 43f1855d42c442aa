/* The public header as a C11 host sees it. */
#include <ZovozuDOZ.h>

#include <string.h>

int CHostSeesTheHeader(void)
{
    int (*send)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) = &NorrikSend;
    return send != NULL && strcmp(NorrikResultMeaning(NORRIK_DONE), "the exchange ran to its end") == 0 &&
           ZOVOZUDOZ_VERSION_MAJOR == 1 && NORRIK_MAX_STATUS == 992;
}
