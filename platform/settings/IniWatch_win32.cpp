// IniWatch through Win32 change notifications: one handle per folder a path is in (or its nearest
// existing ancestor, where the folder does not exist yet), signalled by any file created, removed,
// renamed, written or changed in size or attributes there; all of them made anew on every watch
// call. Asking is one wait of no time on all the handles.
#include "IniWatch.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

#include <windows.h>

namespace {
constexpr DWORD Changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME
    | FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE
    | FILE_NOTIFY_CHANGE_SECURITY;
constexpr int MostDepth = 64;
} // namespace

struct IniWatch::Native
{
    std::vector<HANDLE> handles;
    bool complete = false; // every path has a handle

    void close()
    {
        for (HANDLE handle : handles)
            FindCloseChangeNotification(handle);
        handles.clear();
        complete = false;
    }

    // A handle on the folder path is in, or on its nearest existing ancestor.
    bool watchFolderOf(const QString &path)
    {
        QString folder = QFileInfo(path).absolutePath();
        for (int depth = 0; depth < MostDepth; ++depth) {
            const std::wstring name = QDir::toNativeSeparators(folder).toStdWString();
            const HANDLE handle = FindFirstChangeNotificationW(name.c_str(), FALSE, Changes);
            if (handle != INVALID_HANDLE_VALUE) {
                handles.push_back(handle);
                return true;
            }
            const QString up = QFileInfo(folder).absolutePath();
            if (up == folder || QDir(folder).isRoot())
                return false;
            folder = up;
        }
        return false;
    }
};

IniWatch::IniWatch()
    : m_native(new Native)
{
}

IniWatch::~IniWatch()
{
    m_native->close();
    delete m_native;
}

void IniWatch::watch(const QStringList &paths)
{
    m_native->close();
    bool all = true;
    for (const QString &path : paths)
        all = m_native->watchFolderOf(path) && all;
    m_native->complete = all && m_native->handles.size() <= MAXIMUM_WAIT_OBJECTS;
}

bool IniWatch::changed()
{
    if (!m_native->complete || m_native->handles.empty())
        return true;
    const DWORD result = WaitForMultipleObjects(
        DWORD(m_native->handles.size()), m_native->handles.data(), FALSE, 0);
    return result != WAIT_TIMEOUT;
}
