// TempDir: a private folder under /tmp for one test's files (links, dumps, program output), so
// tests that run in parallel never share a path. Removed with everything in it at the end. The
// device, emulator and remote suites share it through the pelox_test_tempdir target.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir
{
public:
    TempDir()
    {
        char name[] = "/tmp/pelox-test-XXXXXX";
        m_path = ::mkdtemp(name) ? name : "";
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The folder's path; empty when it could not be made.
    const std::string &path() const { return m_path; }
    std::string file(const char *name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
