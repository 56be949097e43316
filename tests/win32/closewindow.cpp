// closewindow: closes a program's window the way its close button does, by posting WM_CLOSE to
// each visible top-level window whose text starts with a given prefix. The end-to-end test ends
// pelox.exe with it; taskkill would also close Qt's hidden internal windows, which Qt does not
// expect to lose while running.
//   closewindow TEXT-PREFIX       exit status 0 when a window was closed, 1 when none matched
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Search
{
    const char *prefix;
    int closed;
};

BOOL CALLBACK closeMatching(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    if (IsWindowVisible(window)
        && std::strncmp(text, search->prefix, std::strlen(search->prefix)) == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        std::printf("closewindow: closed \"%s\"\n", text);
        ++search->closed;
    }
    return TRUE;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || !*argv[1]) {
        std::fprintf(stderr, "usage: closewindow TEXT-PREFIX\n");
        return 2;
    }
    Search search { argv[1], 0 };
    EnumWindows(closeMatching, reinterpret_cast<LPARAM>(&search));
    return search.closed ? 0 : 1;
}
