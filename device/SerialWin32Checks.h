// The two kernel32 calls with which the Win32 serial backend asks a COM port's driver about the
// port without moving a byte: GetCommState (the line settings) and ClearCommError (the line's
// error state, which it also clears). Some virtual and Bluetooth COM drivers refuse one or both on
// a healthy port. The backend calls them through this table, which holds kernel32's own calls
// unless a test puts others in its place to play such a driver; a port opened afterwards sees the
// replacement at open and in every later check.
#pragma once

#include <windows.h>

namespace serial_win32 {

struct CheckCalls
{
    BOOL(WINAPI *getCommState)(HANDLE port, LPDCB settings);
    BOOL(WINAPI *clearCommError)(HANDLE port, LPDWORD errors, LPCOMSTAT status);
};

// kernel32's GetCommState and ClearCommError.
CheckCalls kernelCheckCalls();
// The calls the backend makes from now on. Not synchronised with ports in use on other threads:
// tests set it while no other thread touches a port.
void setCheckCalls(const CheckCalls &calls);

} // namespace serial_win32
