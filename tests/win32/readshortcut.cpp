// readshortcut: prints what Windows reads from a shortcut (.lnk) file, through the shell's own
// IShellLink: its target and its working directory, as stored (environment variables not
// expanded). The installer test checks the Start-menu shortcut with it.
//   readshortcut FILE.lnk     prints "target=..." and "workdir=..."; exit status 1 when unreadable
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdio>

namespace {

bool printShortcut(const wchar_t *file)
{
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
            reinterpret_cast<void **>(&link))))
        return false;
    IPersistFile *persist = nullptr;
    wchar_t target[MAX_PATH] = L"";
    wchar_t workdir[MAX_PATH] = L"";
    const bool read
        = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))
        && SUCCEEDED(persist->Load(file, STGM_READ))
        && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
        && SUCCEEDED(link->GetWorkingDirectory(workdir, MAX_PATH));
    if (persist)
        persist->Release();
    link->Release();
    if (read)
        std::printf("target=%ls\nworkdir=%ls\n", target, workdir);
    return read;
}

} // namespace

int main(int argc, char **argv)
{
    wchar_t file[MAX_PATH] = L"";
    if (argc != 2 || !MultiByteToWideChar(CP_ACP, 0, argv[1], -1, file, MAX_PATH)) {
        std::fprintf(stderr, "usage: readshortcut FILE.lnk\n");
        return 2;
    }
    CoInitialize(nullptr);
    const bool read = printShortcut(file);
    CoUninitialize();
    if (!read)
        std::fprintf(stderr, "readshortcut: cannot read %s\n", argv[1]);
    return read ? 0 : 1;
}
