// The settings dialog's Windows parts, under Wine: the serial ports listed are the COM ports the
// registry's SERIALCOMM key holds, in number order (COM10 and above included); the login start
// is the Run value "Pelox" with the quoted path of the program and its options, written and
// removed; and the user's Notepad-style PELOX.INI (UTF-16 with a mark, names in lower case) read
// through the registry of settings.
#include "LoginStart.h"
#include "MachinePorts.h"
#include "SettingsRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {
const wchar_t *const SerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

// Test values in SERIALCOMM for as long as the object lives.
class SerialCommValues
{
public:
    explicit SerialCommValues(
        std::initializer_list<std::pair<const wchar_t *, const wchar_t *>> values)
    {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, SerialComm, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
            &m_key, nullptr);
        for (const auto &value : values) {
            const std::wstring data = value.second;
            m_ok = m_key
                && RegSetValueExW(m_key, value.first, 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(data.c_str()),
                       DWORD((data.size() + 1) * sizeof(wchar_t)))
                    == ERROR_SUCCESS
                && m_ok;
            m_names.push_back(value.first);
        }
    }
    ~SerialCommValues()
    {
        for (const std::wstring &name : m_names)
            RegDeleteValueW(m_key, name.c_str());
        if (m_key)
            RegCloseKey(m_key);
    }
    bool ok() const { return m_ok; }

private:
    HKEY m_key = nullptr;
    bool m_ok = true;
    std::vector<std::wstring> m_names;
};

QString runValue()
{
    wchar_t data[1024] = {};
    DWORD bytes = sizeof data - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
            L"Pelox", RRF_RT_REG_SZ, nullptr, data, &bytes)
        != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(data);
}
} // namespace

TEST(Win32Settings, ThePortsListedAreTheRegistrysComPortsInNumberOrder)
{
    SerialCommValues values { { L"\\Device\\PeloxTest12", L"COM12" },
        { L"\\Device\\PeloxTest3", L"COM3" }, { L"\\Device\\PeloxTest10", L"COM10" } };
    ASSERT_TRUE(values.ok());
    const QStringList ports = machineSerialPorts();
    const qsizetype com3 = ports.indexOf("COM3"), com10 = ports.indexOf("COM10"),
                    com12 = ports.indexOf("COM12");
    ASSERT_GE(com3, 0) << ports.join(' ').toStdString();
    EXPECT_LT(com3, com10) << ports.join(' ').toStdString();
    EXPECT_LT(com10, com12) << ports.join(' ').toStdString();
    EXPECT_EQ(ports.count("COM3"), 1);
}

TEST(Win32Settings, StartAtLoginIsTheRunValueWrittenAndRemoved)
{
    QString error;
    ASSERT_TRUE(setStartAtLogin(true, &error)) << error.toStdString();
    EXPECT_TRUE(startsAtLogin());
    const QString expected = u'"'
        + QDir::toNativeSeparators(QCoreApplication::applicationFilePath())
        + QStringLiteral("\" --wait-for-player --hidden");
    EXPECT_EQ(runValue().toStdString(), expected.toStdString());
    ASSERT_TRUE(setStartAtLogin(false, &error)) << error.toStdString();
    EXPECT_FALSE(startsAtLogin());
    EXPECT_TRUE(runValue().isEmpty());
    EXPECT_TRUE(setStartAtLogin(false, &error)) << "removing what is not there is no failure";
}

TEST(Win32Settings, ANotepadUnicodeFileInLowerCaseIsRead)
{
    QTemporaryDir appData;
    ASSERT_TRUE(appData.isValid());
    const QByteArray previous = qgetenv("APPDATA");
    qputenv("APPDATA", QDir::toNativeSeparators(appData.path()).toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(appData.filePath("Pelox")));
    QFile file(appData.filePath("Pelox/PELOX.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder(QStringConverter::Utf16LE);
    file.write(QByteArray("\xFF\xFE") + QByteArray(encoder.encode(u"[serial]\r\nport=COM3\r\n")));
    file.close();
    EXPECT_EQ(settingText(Setting::SerialPort).toStdString(), "COM3");
    qputenv("APPDATA", previous);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
