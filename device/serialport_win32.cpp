// The Win32 half of SerialPort: opens a COM port with kernel32 (exclusive, not overlapped), gives
// it one-byte time-outs of 10 ms per byte plus the caller's constant (110 ms for the application),
// sets 8N1 with no flow control, DTR as asked and RTS held inactive, and moves one byte per
// ReadFile or WriteFile call. A "COMn" name is opened as \\.\COMn (ComPortName.h), so COM10 and
// above open too. The shared logic (failure count, lock, write loop) is SerialPort.cpp.
// A ReadFile or WriteFile that fails (returns FALSE, rather than moving no byte) means the device
// is gone: a removed USB adapter answers ERROR_ACCESS_DENIED, ERROR_GEN_FAILURE,
// ERROR_DEVICE_NOT_CONNECTED or ERROR_OPERATION_ABORTED, depending on its driver. The one
// exception is ERROR_OPERATION_ABORTED from a line error on a port set to abort on errors, which
// ClearCommError clears. A driver that reports nothing on a transfer still fails ClearCommError
// and GetCommState on the handle once its device is gone, which is what lineGone asks; but some
// virtual and Bluetooth drivers refuse those calls on a healthy port too. So the handle is a
// record of the port with which of the two calls worked at open, and only a call that worked then
// counts as a sign of a lost line later.
#include "ComPortName.h"
#include "SerialNative.h"
#include "SerialTimeouts.h"
#include "SerialWin32Checks.h"

#include <windows.h>

#include <string>

namespace {

static_assert(sizeof(DCB) == 28, "the DCB block is 28 bytes");

serial_win32::CheckCalls checkCalls = serial_win32::kernelCheckCalls();

// An open port: its handle, and which check calls its driver answered at open.
struct Win32Port
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool stateAnswers = false; // GetCommState
    bool clearErrorAnswers = false; // ClearCommError
};

Win32Port &toPort(std::intptr_t handle)
{
    return *reinterpret_cast<Win32Port *>(handle);
}

bool readState(HANDLE port, DCB &dcb)
{
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    return checkCalls.getCommState(port, &dcb);
}

bool clearError(HANDLE port)
{
    DWORD errors = 0;
    COMSTAT status;
    ZeroMemory(&status, sizeof status);
    return checkCalls.clearCommError(port, &errors, &status);
}

// Every read and write moves one byte, so these give 10 + constant ms per read and 110 ms per
// write without progress.
void setByteTimeouts(COMMTIMEOUTS &timeouts, DWORD readTimeoutConstant)
{
    timeouts.ReadIntervalTimeout = 20;
    timeouts.ReadTotalTimeoutMultiplier = serial_timeouts::ByteTimeoutMs;
    timeouts.ReadTotalTimeoutConstant = readTimeoutConstant;
    timeouts.WriteTotalTimeoutMultiplier = serial_timeouts::ByteTimeoutMs;
    timeouts.WriteTotalTimeoutConstant = serial_timeouts::WriteTimeoutConstantMs;
}

// Raw 8N1 at the given rate, no hardware or XON/XOFF flow control, RTS inactive, DTR as asked.
// Whatever GetCommState filled in otherwise stays as the driver reported it. Returns whether
// GetCommState answered.
bool applyLineSettings(HANDLE port, DWORD baudRate, bool assertDtr)
{
    DCB dcb;
    const bool answered = readState(port, dcb);
    if (!answered) // a port that will not report keeps the zeroed block
        ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = baudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDtrControl = assertDtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    SetCommState(port, &dcb); // a refused line setting still leaves a usable port
    return answered;
}

// True when the driver still answers every check call that it answered at open; also clears a
// line error that makes transfers abort. A call it refused at open is not asked again.
bool portAnswers(const Win32Port &port, int &error)
{
    DCB dcb;
    const bool answers = (!port.clearErrorAnswers || clearError(port.handle))
        && (!port.stateAnswers || readState(port.handle, dcb));
    if (!answers)
        error = static_cast<int>(GetLastError());
    return answers;
}

// What a failed ReadFile or WriteFile means. An aborted transfer is a line error only where
// ClearCommError can clear it; on a driver that refuses that call, the abort cannot be told from
// a removal and would repeat, so it counts as a lost line, which the reopen clears.
serial_native::Transfer failedTransfer(const Win32Port &port, int &error)
{
    const DWORD code = GetLastError();
    if (code == ERROR_OPERATION_ABORTED && port.clearErrorAnswers && portAnswers(port, error))
        return serial_native::Transfer::Nothing;
    error = static_cast<int>(code);
    return serial_native::Transfer::LineLost;
}

} // namespace

namespace serial_win32 {

CheckCalls kernelCheckCalls()
{
    return { GetCommState, ClearCommError };
}

void setCheckCalls(const CheckCalls &calls)
{
    checkCalls = calls;
}

} // namespace serial_win32

namespace serial_native {

std::intptr_t open(const char *portName, std::uint32_t baudRate, bool assertDtr,
    std::uint32_t readTimeoutConstant, int &error)
{
    const std::string path = win32PortPath(portName);
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return InvalidHandle;
    }

    COMMTIMEOUTS timeouts;
    bool timed = GetCommTimeouts(port, &timeouts);
    if (timed) {
        setByteTimeouts(timeouts, readTimeoutConstant);
        timed = SetCommTimeouts(port, &timeouts);
    }
    if (!timed) {
        error = static_cast<int>(GetLastError());
        CloseHandle(port); // not usable as a serial port: do not keep it held
        return InvalidHandle;
    }

    auto *opened = new Win32Port;
    opened->handle = port;
    opened->stateAnswers = applyLineSettings(port, baudRate, assertDtr);
    opened->clearErrorAnswers = clearError(port);
    return reinterpret_cast<std::intptr_t>(opened);
}

Transfer readByte(std::intptr_t handle, std::uint8_t &byte, int &error)
{
    const Win32Port &port = toPort(handle);
    DWORD transferred = 0;
    // A time-out succeeds with no byte transferred; only a failed call is a lost line.
    if (!ReadFile(port.handle, &byte, 1, &transferred, nullptr))
        return failedTransfer(port, error);
    return transferred == 1 ? Transfer::Done : Transfer::Nothing;
}

// SerialPort::write offers at least one byte; one is handed over per call, whatever the count.
Transfer writeSome(std::intptr_t handle, const std::uint8_t *data, std::uint32_t /*count*/,
    std::uint32_t &written, int &error)
{
    written = 0;
    const Win32Port &port = toPort(handle);
    DWORD transferred = 0;
    if (!WriteFile(port.handle, data, 1, &transferred, nullptr))
        return failedTransfer(port, error);
    written = transferred;
    return transferred == 1 ? Transfer::Done : Transfer::Nothing;
}

bool lineGone(std::intptr_t handle, int &error)
{
    return !portAnswers(toPort(handle), error);
}

void purge(std::intptr_t handle)
{
    PurgeComm(toPort(handle).handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

void close(std::intptr_t handle)
{
    Win32Port *port = &toPort(handle);
    PurgeComm(port->handle, PURGE_RXABORT);
    CloseHandle(port->handle);
    delete port;
}

std::string devicePath(const char *portName)
{
    return portName ? portName : "";
}

std::string describeError(int error, const char *)
{
    if (error == 0)
        return "the line hung up";
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string described(text, length);
    while (!described.empty()
        && (described.back() == '\n' || described.back() == '\r' || described.back() == '.'
            || described.back() == ' '))
        described.pop_back();
    if (described.empty())
        described = "system error";
    return described + " (error " + std::to_string(error) + ")";
}

} // namespace serial_native
