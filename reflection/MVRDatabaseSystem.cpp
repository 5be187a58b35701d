#include "reflection/MVRDatabaseSystem.h"

#include <cstdlib>
#include <cstring>

#include "foundation/MVRLog.h"
#include "reflection/MVRCoreType.h"
#include "reflection/MVRDataType.h"
#include "reflection/MVRDataTypeInterface.h"
#include "reflection/MVREnumType.h"
#include "reflection/MVRFormatText.h"
#include "reflection/MVRObjectType.h"
#include "reflection/MVRRegistration.h"

std::vector<MVRDataType*>* MVRDatabaseSystem::g_AllTypes = nullptr;
std::map<std::string, uint32_t>* MVRDatabaseSystem::g_AllTypesMap = nullptr;
std::vector<MVRExposedFunction*>* MVRDatabaseSystem::g_AllFunctions = nullptr;

const char* GetNormalizedTypeName(const char* pName) {
    const char* pLastBlank = std::strrchr(pName, ' ');
    return pLastBlank != nullptr ? pLastBlank + 1 : pName;
}

void MVRDatabaseSystem::InitializeTypes() {
    if (g_AllTypes != nullptr || g_AllTypesMap != nullptr) return;
    g_AllTypes = new std::vector<MVRDataType*>();
    g_AllTypesMap = new std::map<std::string, uint32_t>();
    g_AllFunctions = new std::vector<MVRExposedFunction*>();
}

bool MVRDatabaseSystem::IsInitialized() { return g_AllTypes != nullptr; }

uint32_t MVRDatabaseSystem::AquireTypeID(const char* pName) {
    if (!IsInitialized()) InitializeTypes();
    const char* pNormalized = GetNormalizedTypeName(pName);
    const auto it = g_AllTypesMap->find(pNormalized);
    if (it != g_AllTypesMap->end()) return it->second;

    // Ids are 16 bits wide: a further name would wrap around and alias the
    // names that hold the low ids.
    const size_t uiCount = g_AllTypes->size();
    if (uiCount >= MVR_MAX_TYPE_IDS) {
        MVRFatalError("MVRDatabaseSystem: no type id left for type %.200s, the registry holds at most %u names\n",
                      pNormalized, static_cast<unsigned>(MVR_MAX_TYPE_IDS));
        std::abort();
    }
    const uint32_t uiID = static_cast<uint32_t>(uiCount);
    g_AllTypesMap->emplace(pNormalized, uiID);
    g_AllTypes->push_back(nullptr);
    return uiID;
}

uint32_t MVRDatabaseSystem::RegisterDataType(const char* pName, MVRDataType* pType) {
    const uint32_t uiID = AquireTypeID(pName);
    (*g_AllTypes)[uiID] = pType;
    return uiID;
}

void MVRDatabaseSystem::RegisterFunction(MVRExposedFunction* pFunction) {
    if (!IsInitialized()) InitializeTypes();
    g_AllFunctions->push_back(pFunction);
}

MVRDataType* MVRDatabaseSystem::GetDataType(uint32_t uiID) {
    if (g_AllTypes == nullptr || uiID >= g_AllTypes->size()) return nullptr;
    return (*g_AllTypes)[uiID];
}

MVRDataType* MVRDatabaseSystem::GetDataType(const char* pName) {
    if (pName == nullptr || g_AllTypesMap == nullptr) return nullptr;
    const auto it = g_AllTypesMap->find(GetNormalizedTypeName(pName));
    if (it == g_AllTypesMap->end()) return nullptr;
    return GetDataType(it->second);
}

// The slot is handed out as the requested class only when the descriptor is
// one: a descriptor of another class (a core type asked for as a class, a
// class asked for as an enumeration) answers null instead of a pointer whose
// use would read fields the descriptor does not have.
MVRObjectType* MVRDatabaseSystem::GetObjectType(const char* pName) {
    return dynamic_cast<MVRObjectType*>(GetDataType(pName));
}

MVRCoreType* MVRDatabaseSystem::GetCoreType(const char* pName) {
    return dynamic_cast<MVRCoreType*>(GetDataType(pName));
}

MVREnumType* MVRDatabaseSystem::GetEnumType(const char* pName) {
    return dynamic_cast<MVREnumType*>(GetDataType(pName));
}

MVRDataType* MVRDatabaseSystem::ResolveVariable(MVRObjectTypeVariable& rVariable) {
    rVariable.m_pType = GetDataType(rVariable.m_uiTypeID);
    return rVariable.m_pType;
}

namespace {

void ResolveFunction(MVRExposedFunctionBase& rFunction) {
    MVRDatabaseSystem::ResolveVariable(rFunction.m_ReturnParam);
    for (MVRObjectTypeVariable& rParam : rFunction.m_Params) MVRDatabaseSystem::ResolveVariable(rParam);
}

}  // namespace

void MVRDatabaseSystem::ResolveDataTypeMembers(MVRDataType* pType) {
    for (MVRObjectTypeMember& rMember : pType->m_Members) {
        ResolveVariable(rMember);
        if (rMember.m_Usage == eVariableUsage::Pointer && rMember.m_uiCount >= 2) rMember.m_Usage = eVariableUsage::Array;
    }
    for (MVRObjectTypeMethod& rMethod : pType->m_Methods) ResolveFunction(rMethod);
    for (MVRExposedFunction& rStatic : pType->m_StaticMethods) ResolveFunction(rStatic);
    for (MVRObjectTypeMethod& rCtor : pType->m_Constructors) ResolveFunction(rCtor);
}

void MVRDatabaseSystem::ResolveAllTypesMembers() {
    if (!IsInitialized()) return;
    // Names that were mentioned but that nothing registered. The name's length
    // is not bounded, so the warning is built whole before it is logged.
    for (const auto& rEntry : *g_AllTypesMap) {
        if (GetDataType(rEntry.second) != nullptr) continue;
        const std::string strWarning =
            MVRFormatText("type #%d %s is referenced but not linked, make sure that you ForceLink it\n",
                       static_cast<int>(rEntry.second), rEntry.first.c_str());
        MVRPrint("%s", strWarning.c_str());
    }
    for (size_t i = 0; i < g_AllTypes->size(); ++i) {
        MVRDataType* pType = (*g_AllTypes)[i];
        if (pType == nullptr) continue;
        if (pType->m_MetaType == eMVRMetaDataType::Core || pType->m_MetaType == eMVRMetaDataType::Defined)
            ResolveDataTypeMembers(pType);
    }
    for (MVRExposedFunction* pFunction : *g_AllFunctions) ResolveFunction(*pFunction);
}

MVRExposedObject* MVRDatabaseSystem::CreateExposedObject(const char* pTypeName) {
    MVRDataType* pType = GetDataType(pTypeName);
    if (pType == nullptr || pType->m_pInterface == nullptr) return nullptr;
    // A type with a serializer (a core value or an enumeration) is a bare
    // value, not an exposed object: nothing is made for it. Classes, and the
    // chart callbacks registered as a core type without serializer, are.
    if (pType->m_pSerializer != nullptr) return nullptr;
    return static_cast<MVRExposedObject*>(pType->m_pInterface->CreateOne());
}

std::vector<MVRDataType*>* MVRDatabaseSystem::GetReflectedTypes() { return g_AllTypes; }
std::vector<MVRExposedFunction*>* MVRDatabaseSystem::GetReflectedFunctions() { return g_AllFunctions; }
std::map<std::string, uint32_t>* MVRDatabaseSystem::GetReflectedTypesMap() { return g_AllTypesMap; }

void MVRDatabaseSystem::ProcessTypes(MVRDatabaseSystemCallback* pCallback, std::vector<MVRDataType*>* pTypes) {
    pCallback->BeginTypes();
    for (size_t i = 0; pTypes != nullptr && i < pTypes->size(); ++i) pCallback->ProcessType((*pTypes)[i]);
    pCallback->EndTypes();
}

void MVRDatabaseSystem::ProcessAllTypes(MVRDatabaseSystemCallback* pCallback) { ProcessTypes(pCallback, g_AllTypes); }

void MVRDatabaseSystem::ProcessFunctions(MVRDatabaseSystemCallback* pCallback,
                                         std::vector<MVRExposedFunction*>* pFunctions) {
    pCallback->BeginFunctions();
    for (size_t i = 0; pFunctions != nullptr && i < pFunctions->size(); ++i)
        pCallback->ProcessFunction((*pFunctions)[i]);
    pCallback->EndFunctions();
}

void MVRDatabaseSystem::ProcessAllFunctions(MVRDatabaseSystemCallback* pCallback) {
    ProcessFunctions(pCallback, g_AllFunctions);
}

// Position 19 of the load order: constructed after the core types and before
// the descriptor classes, so it is destroyed after those and before the rest.
MVRDatabaseSystemGlobal::MVRDatabaseSystemGlobal() {}

MVRDatabaseSystemGlobal::~MVRDatabaseSystemGlobal() {
    delete MVRDatabaseSystem::g_AllFunctions;
    delete MVRDatabaseSystem::g_AllTypes;
    delete MVRDatabaseSystem::g_AllTypesMap;
    MVRDatabaseSystem::g_AllFunctions = nullptr;
    MVRDatabaseSystem::g_AllTypes = nullptr;
    MVRDatabaseSystem::g_AllTypesMap = nullptr;
}

MVR_INIT_PRIORITY(MVR_INIT_ORDER_DatabaseGlobal) MVRDatabaseSystemGlobal g_MVRDatabaseGlobal;
