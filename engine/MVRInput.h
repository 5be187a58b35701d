#pragma once

#include <map>
#include <string>

#include "foundation/MVRSingleton.h"

// The pointer: position and button flags that the Java touch entry writes
// and the camera controller reads. The Android engine creates it.
class MVRMouse : public MVRSingleton<MVRMouse> {
public:
    MVRMouse();
    ~MVRMouse() override;

    MVRMouse(const MVRMouse&) = delete;
    MVRMouse& operator=(const MVRMouse&) = delete;

    // Pixels (y from the bottom edge); the normalised position divides by
    // the primary target's virtual 2D size, or equals the pixels without a
    // primary target.
    void UpdateLocation(int iX, int iY);

    float m_fX;
    float m_fY;
    float m_fNormalizedX;
    float m_fNormalizedY;
    bool m_abButtons[3];   // the touch entry sets and clears the first
    int m_iDeltaX;
    int m_iDeltaY;
    int m_iWheel;
};

// Key queries. On this platform no key is ever down; applications that
// create the subsystem get a mouse of its own and the keyboard tables.
class MVRInputSubSystem : public MVRSingleton<MVRInputSubSystem> {
public:
    // Creates a mouse (the new mouse singleton) and the keyboard tables.
    MVRInputSubSystem();
    // Deletes the tables and the mouse.
    ~MVRInputSubSystem() override;

    MVRInputSubSystem(const MVRInputSubSystem&) = delete;
    MVRInputSubSystem& operator=(const MVRInputSubSystem&) = delete;

    void Init() {}
    void CatchAll() {}

    // False for every key on this platform, with or without an instance.
    static bool KeyDown(unsigned int uiKey);

    // Test seam: while set, KeyDown answers what the function says. The
    // library itself never sets it.
    typedef bool (*KeyStateOverride)(unsigned int uiKey);
    static void SetKeyStateOverride(KeyStateOverride pOverride);
};

// The key tables (code to name, code to character; bit 0x800 on a code
// stands for the key pressed with shift) and the character of the pressed
// key with a repeat filter.
class MVRKeyboard {
public:
    // Builds the character table, then the name table.
    static void Init();
    // Deletes both tables.
    static void CleanUp();
    // The name of the code; an unknown code is entered with an empty name.
    // "" while there are no tables.
    static const char* GetKeyName(unsigned long ulCode);
    // The character of the first key down (codes 1 to 322, shift applied),
    // 0 when none is; an unmapped key is entered as 0.
    static char HitKey();
    // HitKey, but a held key repeats at most every half second; 0 while
    // there are no tables.
    static char GetKey();

    static std::map<unsigned long, std::string>* m_pVKeynames;
    static std::map<unsigned int, char>* m_pVKtoAsciiMap;
    static char s_cLastKey;
    static unsigned long s_ulLastKeyTicks;
};
