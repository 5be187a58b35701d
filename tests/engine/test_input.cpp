// The input state: the mouse's location, the input subsystem, the keyboard's
// key and character tables and the repeat filter of pressed keys (through
// the key-state seam, since no key is ever down on this platform).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EngineTestSupport.h"
#include "engine/MVRInput.h"
#include "foundation/MVRTimer.h"
#include "reflection/MVRRegistration.h"

using enginetest::TestRecordingCallbacks;

// The Mouse test hands this class to m_Java.Init by its name in a string, so the string there and
// the class named here must stay the same.
MVR_DEFINE_NO_MEMBERS(TestRecordingCallbacks, TestRecordingCallbacks)
MVR_REGISTER_CORE_CLASS(TestRecordingCallbacks, MVR_INIT_ORDER_Unlisted)

namespace {

// The codes that count as held. The set stands at namespace level because HeldKeys is a plain
// function with no object to read it from.
std::set<unsigned> g_HeldKeys;
bool HeldKeys(unsigned uiKey) { return g_HeldKeys.count(uiKey) != 0; }

class Keyboard : public ::testing::Test {
protected:
    // The override and both tables are static and would outlive the test. CleanUp also runs after
    // a test that has already called it, so it must cope with tables that are gone.
    void TearDown() override {
        MVRInputSubSystem::SetKeyStateOverride(nullptr);
        g_HeldKeys.clear();
        MVRKeyboard::CleanUp();
    }
};

TEST_F(Keyboard, WithoutTablesNothingIsReadOrWritten) {
    MVRKeyboard::CleanUp();
    EXPECT_STREQ(MVRKeyboard::GetKeyName(282), "");
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
    EXPECT_EQ(MVRKeyboard::HitKey(), 0);
    // Even with key 97 reported as down the results stay 0 and the pointers below stay null:
    // reading a key doesn't build the tables on demand.
    MVRInputSubSystem::SetKeyStateOverride(HeldKeys);
    g_HeldKeys = {97};
    EXPECT_EQ(MVRKeyboard::HitKey(), 0);
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
    EXPECT_EQ(MVRKeyboard::m_pVKeynames, nullptr);
    EXPECT_EQ(MVRKeyboard::m_pVKtoAsciiMap, nullptr);
}

TEST_F(Keyboard, TablesHoldTheirCodes) {
    MVRKeyboard::Init();
    ASSERT_NE(MVRKeyboard::m_pVKtoAsciiMap, nullptr);
    ASSERT_NE(MVRKeyboard::m_pVKeynames, nullptr);
    // The sizes are checked before any lookup, since asking for an unknown name adds an entry, as
    // code 400 does below.
    EXPECT_EQ(MVRKeyboard::m_pVKtoAsciiMap->size(), 102u);
    EXPECT_EQ(MVRKeyboard::m_pVKeynames->size(), 281u);

    // Some codes have no word for a name and give the character of that value: 200 is 0xC8, hence
    // "\xC8". Names are not unique either, as 191 and 111 both give "/".
    const struct {
        unsigned long code;
        const char* name;
    } names[] = {
        {282, "F1"},    {293, "F12"},   {65, "A"},        {1, "NONE"},     {0, "NONE"},   {0xFFFFFFFFul, "NONE"},
        {13, "ENTER"},  {191, "/"},     {111, "/"},       {220, "\\"},     {222, "'"},    {304, "SHIFT"},
        {32, "SPACE"},  {20, "C. LOCK"}, {281, "PG DOWN"}, {200, "\xC8"},  {2, "\x02"},   {400, ""},
    };
    for (const auto& n : names) EXPECT_STREQ(MVRKeyboard::GetKeyName(n.code), n.name) << n.code;
    // The unknown code is in the table now.
    EXPECT_EQ(MVRKeyboard::m_pVKeynames->count(400), 1u);

    // Shifted keys are stored with 0x800 added: 0x861 is 0x800 + 97, so 97 gives 'a' and 0x861
    // gives 'A'. In the same way 0x8BC is 188 with shift, '<'.
    const std::map<unsigned, char>& chars = *MVRKeyboard::m_pVKtoAsciiMap;
    const struct {
        unsigned code;
        char c;
    } mapped[] = {{0x861, 'A'}, {97, 'a'},   {0x831, '!'}, {0x830, ')'}, {0x839, '('}, {53, '5'},
                  {0x8BC, '<'}, {0x8DE, '"'}, {192, '`'},   {0x8C0, '~'}, {32, ' '},   {0x820, ' '},
                  {0x80D, '\r'}, {9, '\t'},   {220, '\\'}, {0x83B, ':'}};
    for (const auto& m : mapped) {
        ASSERT_EQ(chars.count(m.code), 1u) << m.code;
        EXPECT_EQ(chars.at(m.code), m.c) << m.code;
    }
    // Letters are entered under their lower-case codes, so 65 and its shifted form 0x841 are
    // absent. Using count keeps the check itself from adding entries.
    for (unsigned uiUnmapped : {188u, 0x835u + 0x100u, 0x841u, 65u}) EXPECT_EQ(chars.count(uiUnmapped), 0u) << uiUnmapped;
}

TEST_F(Keyboard, NoKeyIsDownOnThisPlatform) {
    MVRKeyboard::Init();
    EXPECT_FALSE(MVRInputSubSystem::KeyDown(97));
    EXPECT_EQ(MVRKeyboard::HitKey(), 0);
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
}

TEST_F(Keyboard, HeldKeysGiveTheirCharacterWithShiftAndRepeatEveryHalfSecond) {
    MVRKeyboard::Init();
    MVRInputSubSystem::SetKeyStateOverride(HeldKeys);
    g_HeldKeys = {97};
    EXPECT_EQ(MVRKeyboard::HitKey(), 'a');
    // 304 is shift: it adds 0x800 to 97, and the lookup of 0x861 finds 'A'.
    g_HeldKeys = {97, 304};
    EXPECT_EQ(MVRKeyboard::HitKey(), 'A');
    g_HeldKeys = {304};   // shift alone is no key
    EXPECT_EQ(MVRKeyboard::HitKey(), 0);
    // The lowest code wins; an unmapped key gives 0 and is entered as such.
    g_HeldKeys = {188, 190};
    EXPECT_EQ(MVRKeyboard::HitKey(), 0);
    // TablesHoldTheirCodes finds no entry for 188 after Init, so this one was made by the HitKey
    // call above. If it were missing, at would throw.
    EXPECT_EQ(MVRKeyboard::m_pVKtoAsciiMap->at(188), 0);

    g_HeldKeys = {98};
    // Unlike HitKey, GetKey remembers the key it last gave and returns 0 while that key stays
    // down.
    EXPECT_EQ(MVRKeyboard::GetKey(), 'b');
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
    // Another key comes through at once.
    g_HeldKeys = {99};
    EXPECT_EQ(MVRKeyboard::GetKey(), 'c');
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
    // Half a second of the processor clock later the held key repeats.
    const clock_t start = MVRTiming::GetTickCount();
    // The loop has to burn processor time, because a sleeping thread hardly advances that clock.
    // The factor 55 / 100 waits a tenth longer than the half second, and multiplying first keeps
    // the integer division from giving 0.
    volatile unsigned uiSpin = 0;
    while (MVRTiming::GetTickCount() - start < MVRTiming::GetTicksFrequency() * 55 / 100) ++uiSpin;
    EXPECT_EQ(MVRKeyboard::GetKey(), 'c');
    // The repeat starts a new wait, so the next call is filtered again.
    EXPECT_EQ(MVRKeyboard::GetKey(), 0);
}

TEST(InputSubSystem, CreatesAMouseAndTheTablesAndTakesThemAway) {
    // A mouse left behind by another test would spoil the checks below, so the test stops here.
    ASSERT_EQ(MVRMouse::ms_Singleton, nullptr);
    // The capture starts before the constructor, which already writes the first of the two lines.
    mvrtest::LogCapture log;
    MVRInputSubSystem* pInput = new MVRInputSubSystem();
    EXPECT_EQ(MVRInputSubSystem::ms_Singleton, pInput);
    ASSERT_NE(MVRMouse::ms_Singleton, nullptr);
    EXPECT_EQ(MVRMouse::ms_Singleton->m_fX, 0.0f);
    EXPECT_FALSE(MVRMouse::ms_Singleton->m_abButtons[1]);
    // The test never calls MVRKeyboard::Init, so a real name here shows that the constructor
    // filled the tables.
    EXPECT_STREQ(MVRKeyboard::GetKeyName(283), "F2");
    delete pInput;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Input subsystem Successfully Initialized",
                                                     "Input subsystem Successfully ShutDown"}));
    EXPECT_EQ(MVRInputSubSystem::ms_Singleton, nullptr);
    EXPECT_EQ(MVRMouse::ms_Singleton, nullptr);
    EXPECT_EQ(MVRKeyboard::m_pVKeynames, nullptr);
    // Without an instance the answer is the same.
    EXPECT_FALSE(MVRInputSubSystem::KeyDown(13));
}

class Mouse : public enginetest::EngineTest {};

TEST_F(Mouse, LocationIsNormalisedByTheVirtualScreenOfThePrimaryTarget) {
    {
        // The inner block ends this mouse before the engine starts and ms_Singleton is read below.
        MVRMouse mouse;
        // With no device there is no screen size to divide by, so the normalised values are the
        // raw ones.
        mouse.UpdateLocation(400, 300);   // no graphics device
        EXPECT_EQ(mouse.m_fNormalizedX, 400.0f);
        EXPECT_EQ(mouse.m_fNormalizedY, 300.0f);
    }
    {
        mvrtest::LogCapture quiet;
        ASSERT_EQ(m_Java.Init(1080, 1920, "TestRecordingCallbacks"), "");
    }
    MVRMouse& mouse = *MVRMouse::ms_Singleton;
    mouse.UpdateLocation(400, 300);
    EXPECT_EQ(mouse.m_fX, 400.0f);
    EXPECT_EQ(mouse.m_fY, 300.0f);
    // 400 / 800 and 300 / 600 both give 0.5: the divisor is a virtual screen of 800 x 600, not the
    // 1080 x 1920 passed to Init.
    EXPECT_FLOAT_EQ(mouse.m_fNormalizedX, 0.5f);
    EXPECT_FLOAT_EQ(mouse.m_fNormalizedY, 0.5f);
}

}  // namespace
