// Position 15 of the load order: the platform enumeration of the logging
// layer (foundation/MVRLog.h), which cannot register itself from below the
// reflection layer.

#include "foundation/MVRLog.h"
#include "reflection/MVRRegistration.h"

MVR_BEGIN_ENUM_VALUES(eMVRPlatform)
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, Windows);
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, Mac);
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, Linux);
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, Android);
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, iOS);
    MVR_ENUM_QUALIFIED_VALUE(eMVRPlatform, Web);
MVR_END_ENUM_VALUES()
MVR_REGISTER_ENUM(eMVRPlatform, MVR_INIT_ORDER_eMVRPlatform)
