// LoginStart on Windows: the Run value "Pelox" in the user's part of the registry, holding the
// quoted path of this pelox.exe and the options.
#include "LoginStart.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <string>

namespace {
const wchar_t *const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t *const ValueName = L"Pelox";

QString systemText(LONG code)
{
    wchar_t text[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, text, DWORD(std::size(text)), nullptr);
    return QString::fromWCharArray(text, int(length)).trimmed()
        + QStringLiteral(" (error %1)").arg(code);
}

QString commandLine()
{
    return u'"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath())
        + QStringLiteral("\" ") + QLatin1String(LoginStartOptions);
}
} // namespace

bool startsAtLogin()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool present
        = RegQueryValueExW(key, ValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

QString loginStartPlace()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

bool setStartAtLogin(bool start, QString *error)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0,
        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        if (start) {
            const std::wstring command = commandLine().toStdWString();
            result = RegSetValueExW(key, ValueName, 0, REG_SZ,
                reinterpret_cast<const BYTE *>(command.c_str()),
                DWORD((command.size() + 1) * sizeof(wchar_t)));
        } else {
            result = RegDeleteValueW(key, ValueName);
            if (result == ERROR_FILE_NOT_FOUND)
                result = ERROR_SUCCESS;
        }
        RegCloseKey(key);
    }
    if (result != ERROR_SUCCESS && error)
        *error = loginStartPlace() + QStringLiteral(": ") + systemText(result);
    return result == ERROR_SUCCESS;
}
