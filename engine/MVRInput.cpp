/*
 * Fills the pointer position and answers which character is being pressed, using two lookup tables
 * built at start-up. Key state comes from a single place, KeyDown, which asks the installed
 * override and answers false without one. HitKey scans the codes through KeyDown, folds in shift
 * and looks the result up in the character table; GetKey puts a time filter on top of it. The
 * subsystem's constructor builds the mouse and the tables and its destructor deletes them, so key
 * lookups outside that span give 0 or an empty string.
 */
#include "engine/MVRInput.h"

#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "foundation/MVRTimer.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"

// --- mouse -------------------------------------------------------------------

MVRMouse::MVRMouse()
    : m_fX(0.0f),
      m_fY(0.0f),
      m_fNormalizedX(0.0f),
      m_fNormalizedY(0.0f),
      m_abButtons{false, false, false},
      m_iDeltaX(0),
      m_iDeltaY(0),
      m_iWheel(0) {}

MVRMouse::~MVRMouse() {}

void MVRMouse::UpdateLocation(int iX, int iY) {
    m_fX = static_cast<float>(iX);
    m_fY = static_cast<float>(iY);
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const MVRPrimaryTarget* pTarget = pDevice ? pDevice->GetPrimaryTarget() : nullptr;
    if (pTarget) {
        // With a virtual width of 800, pixel 400 gives 0.5. Both operands are floats, so the
        // fraction is not cut off by integer division.
        m_fNormalizedX = m_fX / static_cast<float>(pTarget->m_iVirtualWidth);
        m_fNormalizedY = m_fY / static_cast<float>(pTarget->m_iVirtualHeight);
    } else {
        m_fNormalizedX = m_fX;
        m_fNormalizedY = m_fY;
    }
}

// --- input subsystem -------------------------------------------------------

namespace {
MVRInputSubSystem::KeyStateOverride s_pKeyStateOverride = nullptr;
}

MVRInputSubSystem::MVRInputSubSystem() {
    // The pointer is not kept here; the destructor reaches the mouse through ms_Singleton.
    new MVRMouse();
    MVRKeyboard::Init();
    MVRPrintln("Input subsystem Successfully Initialized");
}

MVRInputSubSystem::~MVRInputSubSystem() {
    MVRKeyboard::CleanUp();
    MVRDeleteAndClear(MVRMouse::ms_Singleton);
    MVRPrintln("Input subsystem Successfully ShutDown");
}

bool MVRInputSubSystem::KeyDown(unsigned int uiKey) {
    return s_pKeyStateOverride ? s_pKeyStateOverride(uiKey) : false;
}

void MVRInputSubSystem::SetKeyStateOverride(KeyStateOverride pOverride) { s_pKeyStateOverride = pOverride; }

// --- keyboard ---------------------------------------------------------------

std::map<unsigned long, std::string>* MVRKeyboard::m_pVKeynames = nullptr;
std::map<unsigned int, char>* MVRKeyboard::m_pVKtoAsciiMap = nullptr;
char MVRKeyboard::s_cLastKey = 0;
unsigned long MVRKeyboard::s_ulLastKeyTicks = 0;

namespace {

// Added to a code to mean "with shift". It lies above 322, the highest code HitKey scans, so a
// shifted key never collides with a plain one.
const unsigned kShift = 0x800;
const unsigned kShiftKey = 304;

void BuildCharacterTable(std::map<unsigned int, char>& t) {
    // Space, tab, backspace and enter give the same character with and without shift, hence the
    // two loops.
    const unsigned aBlanks[] = {32, 9, 8, 13};
    for (unsigned c : aBlanks) t[c] = static_cast<char>(c);
    for (unsigned c : aBlanks) t[kShift + c] = static_cast<char>(c);
    for (unsigned i = 0; i < 26; ++i) {
        t[97 + i] = static_cast<char>('a' + i);
        t[kShift + 97 + i] = static_cast<char>('A' + i);
    }
    for (unsigned i = 0; i < 10; ++i) t[48 + i] = static_cast<char>('0' + i);
    const struct {
        unsigned code;
        char c;
    } aPlain[] = {{59, ';'},  {187, '='}, {44, ','},  {189, '-'}, {190, '.'},  {191, '/'},
                  {192, '`'}, {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''}};
    for (const auto& p : aPlain) t[p.code] = p.c;
    // The index is the digit itself: shift and 1 is 0x800 + 49 = 0x831, which takes entry 1, '!'.
    const char* const pShiftedDigits = ")!@#$%^&*(";
    for (unsigned i = 0; i < 10; ++i) t[0x830 + i] = pShiftedDigits[i];
    const struct {
        unsigned code;
        char c;
    } aShifted[] = {{0x83B, ':'}, {0x8BB, '+'}, {0x8BC, '<'}, {0x8BD, '_'}, {0x8BE, '>'}, {0x8BF, '?'},
                    {0x8C0, '~'}, {0x8DB, '{'}, {0x8DC, '|'}, {0x8DD, '}'}, {0x8DE, '"'}};
    for (const auto& p : aShifted) t[p.code] = p.c;
}

void BuildNameTable(std::map<unsigned long, std::string>& t) {
    t[0] = "NONE";
    // Every code first gets its own character as its name, so 97 reads "a". The named entries
    // below must come later because they overwrite some of these, such as 32 and 127.
    for (unsigned long c = 1; c <= 255; ++c) t[c] = std::string(1, static_cast<char>(c));
    const struct {
        unsigned long code;
        const char* name;
    } aNames[] = {
        {282, "F1"},        {283, "F2"},      {284, "F3"},      {285, "F4"},       {286, "F5"},
        {287, "F6"},        {288, "F7"},      {289, "F8"},      {290, "F9"},       {291, "F10"},
        {292, "F11"},       {293, "F12"},     {32, "SPACE"},    {9, "TAB"},        {18, "ALT"},
        {222, "'"},         {109, "-"},       {276, "LEFT"},    {275, "RIGHT"},    {273, "UP"},
        {274, "DOWN"},      {277, "INSERT"},  {127, "DELETE"},  {278, "HOME"},     {279, "END"},
        {280, "PG UP"},     {281, "PG DOWN"}, {304, "SHIFT"},   {306, "CONTROL"},  {27, "ESCAPE"},
        {8, "BKSPACE"},     {188, "COMMA"},   {186, ";"},       {106, "*"},        {19, "PAUSE"},
        {13, "ENTER"},      {315, "HELP"},    {20, "C. LOCK"},  {144, "NUM LOCK"}, {145, "SCRL LOCK"},
        {111, "/"},         {191, "/"},       {192, "~"},       {189, "-"},        {187, "="},
        {220, "\\"},        {219, "["},       {221, "]"},       {190, "DOT"},      {107, "+"},
    };
    for (const auto& n : aNames) t[n.code] = n.name;
    t[0xFFFFFFFFul] = "NONE";
    t[1] = "NONE";
}

}  // namespace

void MVRKeyboard::Init() {
    // Frees the tables of an earlier call, so that calling this twice does not leak them.
    CleanUp();
    m_pVKtoAsciiMap = new std::map<unsigned int, char>();
    BuildCharacterTable(*m_pVKtoAsciiMap);
    m_pVKeynames = new std::map<unsigned long, std::string>();
    BuildNameTable(*m_pVKeynames);
}

void MVRKeyboard::CleanUp() {
    MVRDeleteAndClear(m_pVKeynames);
    MVRDeleteAndClear(m_pVKtoAsciiMap);
}

const char* MVRKeyboard::GetKeyName(unsigned long ulCode) {
    if (!m_pVKeynames) return "";
    // Map nodes do not move when others are inserted, so the returned pointer stays valid until
    // CleanUp deletes the table.
    return (*m_pVKeynames)[ulCode].c_str();
}

char MVRKeyboard::HitKey() {
    if (!m_pVKtoAsciiMap) return 0;
    // The lowest code wins when several keys are down. Shift is passed over because it only
    // modifies another key.
    for (unsigned code = 1; code <= 322; ++code) {
        if (code == kShiftKey || !MVRInputSubSystem::KeyDown(code)) continue;
        // Code 97 with shift held becomes 0x861, which the table maps to 'A'. The scan ends at
        // this key even when it has no character.
        const unsigned key = MVRInputSubSystem::KeyDown(kShiftKey) ? code + kShift : code;
        return (*m_pVKtoAsciiMap)[key];
    }
    return 0;
}

char MVRKeyboard::GetKey() {
    if (!m_pVKtoAsciiMap) return 0;
    const char k = HitKey();
    const unsigned long now = static_cast<unsigned long>(MVRTiming::GetTickCount());
    // A repeat within the half second leaves the stored time alone, so the wait runs from the last
    // character returned: 'a' returned at 0 s is suppressed at 0.3 s and returned again at 0.5 s.
    // A call that sees no key stores 0 as the last key, which lets the same key through at once
    // when it is pressed again.
    if (k == s_cLastKey &&
        static_cast<float>(now - s_ulLastKeyTicks) / static_cast<float>(MVRTiming::GetTicksFrequency()) < 0.5f)
        return 0;
    s_cLastKey = k;
    s_ulLastKeyTicks = now;
    return k;
}
