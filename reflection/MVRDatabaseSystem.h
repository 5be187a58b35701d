#pragma once

// MVRDatabaseSystem: the process-wide type registry (static members only).
//
// Every type name gets a small id, handed out densely from 0 in the order in
// which names are first mentioned (registered, or named as a member type, a
// parameter type or a parent). Names are normalised to the text after their
// last blank, so "unsigned int" is filed under "int". The slot of an id holds
// the descriptor registered under the name, or null while the name has only
// been mentioned. The load order of the registrations, and with it the ids,
// is fixed in reflection/MVRRegistration.h.
//
// The containers are heap objects reached through pointers that start null,
// so a registration running from any static initialiser finds or creates them;
// g_MVRDatabaseGlobal frees them when the library is unloaded.
//
// Everything runs on one thread: registrations while the library loads,
// everything else on the engine's thread. Nothing is locked.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MVRDataType;
class MVRObjectType;
class MVRCoreType;
class MVREnumType;
class MVRExposedObject;
class MVRExposedFunction;
class MVRObjectTypeVariable;
class MVRExposedFolder;
class XMLElement;

// Ids are 16-bit: at most this many names.
constexpr uint32_t MVR_MAX_TYPE_IDS = 65536;

// Visitor of the registry walks.
class MVRDatabaseSystemCallback {
public:
    virtual ~MVRDatabaseSystemCallback() {}
    virtual void ProcessType(MVRDataType* pType) = 0;
    virtual void ProcessFunction(MVRExposedFunction* pFunction) = 0;
    virtual void BeginTypes() = 0;
    virtual void EndTypes() = 0;
    virtual void BeginFunctions() = 0;
    virtual void EndFunctions() = 0;
};

class MVRDatabaseSystem {
public:
    // --- registry ---

    // Creates the three containers (empty) when they do not exist yet.
    static void InitializeTypes();
    // True when the slot list exists.
    static bool IsInitialized();
    // The id of the normalised name; a name seen for the first time gets the
    // next id and an empty slot. Running out of ids (more than 65,536 names)
    // is a fatal error: it is logged and the process aborts.
    static uint32_t AquireTypeID(const char* pName);
    // The id of the name; its slot now holds the descriptor (a second
    // registration under the same normalised name wins).
    static uint32_t RegisterDataType(const char* pName, MVRDataType* pType);
    // Appends a free function (borrowed).
    static void RegisterFunction(MVRExposedFunction* pFunction);

    // The slot of the id; null for a mentioned but unregistered name and for
    // an id the registry never gave.
    static MVRDataType* GetDataType(uint32_t uiID);
    // Lookups by normalised name; none adds the name. The typed lookups
    // answer null when the descriptor found is not of the requested class
    // (an enumeration is a core type too).
    static MVRDataType* GetDataType(const char* pName);
    static MVRObjectType* GetObjectType(const char* pName);
    static MVRCoreType* GetCoreType(const char* pName);
    static MVREnumType* GetEnumType(const char* pName);

    // Sets the variable's type pointer from its id and returns it.
    static MVRDataType* ResolveVariable(MVRObjectTypeVariable& rVariable);
    // Sets the type pointers of every member, method, static method and
    // constructor of the descriptor; a Pointer member with a count of 2 or
    // more becomes an Array.
    static void ResolveDataTypeMembers(MVRDataType* pType);
    // Logs every mentioned name that nothing registered, resolves every Core
    // and Defined descriptor, then every free function.
    static void ResolveAllTypesMembers();

    // A new object of the named type made by its operation table's CreateOne;
    // null for an unknown name, an empty slot, a type without table ("void"),
    // an abstract class or a value type (one with a serializer: core values
    // and enumerations). The caller owns the object. Only class types (and
    // the chart callbacks type) give exposed objects.
    static MVRExposedObject* CreateExposedObject(const char* pTypeName);

    static std::vector<MVRDataType*>* GetReflectedTypes();
    static std::vector<MVRExposedFunction*>* GetReflectedFunctions();
    static std::map<std::string, uint32_t>* GetReflectedTypesMap();

    // BeginTypes, ProcessType per element (null slots included), EndTypes;
    // the size is re-read after every call.
    static void ProcessTypes(MVRDatabaseSystemCallback* pCallback, std::vector<MVRDataType*>* pTypes);
    static void ProcessAllTypes(MVRDatabaseSystemCallback* pCallback);
    static void ProcessFunctions(MVRDatabaseSystemCallback* pCallback, std::vector<MVRExposedFunction*>* pFunctions);
    static void ProcessAllFunctions(MVRDatabaseSystemCallback* pCallback);

    // --- defined with the type dump and the object database ---

    static void WriteAllTypes();
    static MVRExposedObject* CreateExposedObjectFromXMLElement(XMLElement* pElement);
    static MVRExposedObject* CreateReflectedObjectFromXMLFile(const char* pPath);
    static MVRExposedObject* CreateExposedObjectFromXMLFile(const char* pPath);
    static MVRExposedObject* CreateExposedObjectFromFileBinary(const char* pPath);
    static void AddReference(const char* pName, MVRExposedObject** ppTarget);
    static void ResolveAllReferences();
    static void CreateRootFolder(const char* pPath);
    static MVRExposedFolder* GetRootFolder();
    static const char* GetRootFolderPathName();
    static MVRExposedObject* AquireObject(const char* pName);
    static void Deinitialize();

    // The registry's containers (null until the first registration).
    static std::vector<MVRDataType*>* g_AllTypes;
    static std::map<std::string, uint32_t>* g_AllTypesMap;
    static std::vector<MVRExposedFunction*>* g_AllFunctions;
};

// A pointer into the argument just after its last blank, or the argument
// itself when it has none.
const char* GetNormalizedTypeName(const char* pName);

// Frees the registry's containers when the library is unloaded.
class MVRDatabaseSystemGlobal {
public:
    MVRDatabaseSystemGlobal();
    ~MVRDatabaseSystemGlobal();
    MVRDatabaseSystemGlobal(const MVRDatabaseSystemGlobal&) = delete;
    MVRDatabaseSystemGlobal& operator=(const MVRDatabaseSystemGlobal&) = delete;
};
extern MVRDatabaseSystemGlobal g_MVRDatabaseGlobal;
