#pragma once

// THE LOAD ORDER OF EVERY TYPE REGISTRATION OF THE LIBRARY LIVES HERE.
//
// Type ids are handed out in the order in which names are first mentioned,
// so the order of the registrations fixes the id table. The registrations of
// the whole library (chart, engine, graphics, foundation's eMVRPlatform,
// reflection) run in one fixed order that interleaves the folders, which the
// link order of the archives cannot give. Each registration static therefore
// carries an explicit GCC/Clang init_priority taken from the constants below
// (reflection/MVRRegistration.h applies them): lower runs first, every
// prioritised static runs before the library's ordinary statics, and the
// order holds across translation units and archives of the shared library
// (the linker sorts the .init_array sections by priority). Static
// destruction runs in the reverse order.
//
// The table is plain numbers: naming a chart or engine class here includes
// nothing of those folders. A registration in another folder includes
// reflection/MVRRegistration.h and names its constant.
//
// Positions are those of the library's 26 static initialisers; within a
// position each registration has its own step. The seven positions without a
// type (2, 7, 11, 12, 13, 16, 17) set up statics of other subsystems (the
// drawing toolkit, textures, text, shader utilities, the graphics backend
// lock, the file system), which are ordinary statics that read no type: they
// need no registration constant, and their numbers stay reserved so that the
// positions keep the loader's numbering.

#define MVR_INIT_POSITION_1 1100   // the chart callbacks core type
#define MVR_INIT_POSITION_2 1200   // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_3 1300   // the chart model entity
#define MVR_INIT_POSITION_4 1400   // the chart pie entity
#define MVR_INIT_POSITION_5 1500   // the engine callbacks and the renderer enumeration
#define MVR_INIT_POSITION_6 1600   // the screen mode
#define MVR_INIT_POSITION_7 1700   // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_8 1800   // the scene entity
#define MVR_INIT_POSITION_9 1900   // the scene world
#define MVR_INIT_POSITION_10 2000  // the camera and its projection enumeration
#define MVR_INIT_POSITION_11 2100  // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_12 2200  // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_13 2300  // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_14 2400  // the scene world interface
#define MVR_INIT_POSITION_15 2500  // the platform enumeration (beside the logging statics)
#define MVR_INIT_POSITION_16 2600  // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_17 2700  // (no type: statics of another subsystem)
#define MVR_INIT_POSITION_18 2800  // the core-type descriptor class and every core type
#define MVR_INIT_POSITION_19 2900  // (no type: the object database and the registry's global)
#define MVR_INIT_POSITION_20 3000  // the object-type descriptor class
#define MVR_INIT_POSITION_21 3100  // the member descriptor class
#define MVR_INIT_POSITION_22 3200  // the variable descriptor class and the usage enumeration
#define MVR_INIT_POSITION_23 3300  // the method descriptor class
#define MVR_INIT_POSITION_24 3400  // the data-type descriptor class and the meta-data enumeration
#define MVR_INIT_POSITION_25 3500  // the enumeration descriptor class
#define MVR_INIT_POSITION_26 3600  // the function descriptor classes

// Every registration, in load order.
#define MVR_INIT_ORDER_PLXCallbacks (MVR_INIT_POSITION_1 + 0)               // chart (core type, id 0)
#define MVR_INIT_ORDER_PLXModelSceneEntity (MVR_INIT_POSITION_3 + 0)        // chart
#define MVR_INIT_ORDER_PLXPieSceneEntity (MVR_INIT_POSITION_4 + 0)          // chart
#define MVR_INIT_ORDER_MVREngineCallbacks (MVR_INIT_POSITION_5 + 0)         // engine
#define MVR_INIT_ORDER_eMVRRendererType (MVR_INIT_POSITION_5 + 1)           // enum
#define MVR_INIT_ORDER_MVRScreenMode (MVR_INIT_POSITION_6 + 0)              // graphics
#define MVR_INIT_ORDER_MVRSceneEntity (MVR_INIT_POSITION_8 + 0)             // engine
#define MVR_INIT_ORDER_MVRSceneWorld (MVR_INIT_POSITION_9 + 0)              // engine (parent MVRSceneWorldInterface)
#define MVR_INIT_ORDER_eMVRCameraProjectionMode (MVR_INIT_POSITION_10 + 0)  // enum
#define MVR_INIT_ORDER_MVRCamera (MVR_INIT_POSITION_10 + 1)                 // engine
#define MVR_INIT_ORDER_MVRSceneWorldInterface (MVR_INIT_POSITION_14 + 0)    // engine
#define MVR_INIT_ORDER_eMVRPlatform (MVR_INIT_POSITION_15 + 0)              // enum (reflection/MVRPlatformType.cpp)
#define MVR_INIT_ORDER_MVRCoreType (MVR_INIT_POSITION_18 + 0)               // reflection (parent MVRDataType)
#define MVR_INIT_ORDER_CoreType_void (MVR_INIT_POSITION_18 + 1)             // the core types, in this order
#define MVR_INIT_ORDER_CoreType_bool (MVR_INIT_POSITION_18 + 2)
#define MVR_INIT_ORDER_CoreType_char (MVR_INIT_POSITION_18 + 3)
#define MVR_INIT_ORDER_CoreType_short (MVR_INIT_POSITION_18 + 4)
#define MVR_INIT_ORDER_CoreType_long (MVR_INIT_POSITION_18 + 5)
#define MVR_INIT_ORDER_CoreType_byte (MVR_INIT_POSITION_18 + 6)
#define MVR_INIT_ORDER_CoreType_int (MVR_INIT_POSITION_18 + 7)
#define MVR_INIT_ORDER_CoreType_float (MVR_INIT_POSITION_18 + 8)
#define MVR_INIT_ORDER_CoreType_double (MVR_INIT_POSITION_18 + 9)
#define MVR_INIT_ORDER_CoreType_string (MVR_INIT_POSITION_18 + 10)
#define MVR_INIT_ORDER_CoreType_wstring (MVR_INIT_POSITION_18 + 11)
#define MVR_INIT_ORDER_CoreType_MVRVector2 (MVR_INIT_POSITION_18 + 12)
#define MVR_INIT_ORDER_CoreType_MVRVector3 (MVR_INIT_POSITION_18 + 13)
#define MVR_INIT_ORDER_CoreType_MVRVector4 (MVR_INIT_POSITION_18 + 14)
#define MVR_INIT_ORDER_CoreType_MVRMatrix3 (MVR_INIT_POSITION_18 + 15)
#define MVR_INIT_ORDER_CoreType_MVRMatrix4 (MVR_INIT_POSITION_18 + 16)
#define MVR_INIT_ORDER_CoreType_MVRColor3 (MVR_INIT_POSITION_18 + 17)
#define MVR_INIT_ORDER_CoreType_MVRColor4 (MVR_INIT_POSITION_18 + 18)
// Position 19 registers no type: the object-database statics, then the
// registry's own global (its destructor frees the containers after the
// descriptors of positions 20 to 26 are gone and before those of 1 to 18).
#define MVR_INIT_ORDER_ObjectDatabase (MVR_INIT_POSITION_19 + 0)
#define MVR_INIT_ORDER_DatabaseGlobal (MVR_INIT_POSITION_19 + 1)
#define MVR_INIT_ORDER_MVRObjectType (MVR_INIT_POSITION_20 + 0)             // parent MVRDataType
#define MVR_INIT_ORDER_MVRObjectTypeMember (MVR_INIT_POSITION_21 + 0)       // parent MVRObjectTypeVariable
#define MVR_INIT_ORDER_eVariableUsage (MVR_INIT_POSITION_22 + 0)
#define MVR_INIT_ORDER_MVRObjectTypeVariable (MVR_INIT_POSITION_22 + 1)
#define MVR_INIT_ORDER_MVRObjectTypeMethod (MVR_INIT_POSITION_23 + 0)       // parent MVRExposedFunctionBase
#define MVR_INIT_ORDER_eMVRMetaDataType (MVR_INIT_POSITION_24 + 0)
#define MVR_INIT_ORDER_MVRDataType (MVR_INIT_POSITION_24 + 1)
#define MVR_INIT_ORDER_MVREnumType (MVR_INIT_POSITION_25 + 0)               // parent MVRDataType
#define MVR_INIT_ORDER_MVRExposedFunctionBase (MVR_INIT_POSITION_26 + 0)
#define MVR_INIT_ORDER_MVRExposedFunction (MVR_INIT_POSITION_26 + 1)        // parent MVRExposedFunctionBase
// Registrations outside the library's table (test programs, tools): after
// every listed one, so the table's ids stay as they are.
#define MVR_INIT_ORDER_Unlisted (MVR_INIT_POSITION_26 + 90)
