#include "common/memoriaretenida.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace common {

void devolverBloquesGrandes()
{
#if defined(__GLIBC__)
    // A fixed threshold: blocks of 1 MiB or more are mapped on their own and
    // unmapped when freed (glibc otherwise raises it after each such free).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

} // namespace common
