// IniWatch where the system offers no change notice Pelox uses (neither Linux nor Windows): it
// never reports a change, and the settings layer's once-a-second look finds every change instead.
#include "IniWatch.h"

struct IniWatch::Native
{
};

IniWatch::IniWatch()
    : m_native(nullptr)
{
}

IniWatch::~IniWatch() = default;

void IniWatch::watch(const QStringList &) { }

bool IniWatch::changed()
{
    return false;
}
