#include "LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define MVR_WITH_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define MVR_WITH_LSAN 1
#endif
#endif

#if defined(MVR_WITH_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace mvrtest {

void CheckLeaksNow() {
#if defined(MVR_WITH_LSAN)
    // Reports and exits with the failure code when something leaked; either
    // way the check at exit does not run again.
    __lsan_do_leak_check();
#endif
}

}  // namespace mvrtest
