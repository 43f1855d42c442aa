// The public header as a C++11 host sees it, sample class included.
#include <ZovozuDOZ.h>

#include <cstring>

extern "C" int CHostSeesTheHeader(void);

int main()
{
    CZOVOZUDOZ a;
    CZOVOZUDOZ b;
    const bool cpp = &(a = b) == &a && fnZOVOZUDOZ() == 42 && nZOVOZUDOZ == 0 &&
                     std::strcmp(NorrikResultMeaning(12345), "not a result the library gives") == 0;
    return cpp && CHostSeesTheHeader() ? 0 : 1;
}
