// Whether the desktop has a notification area to put Pelox's icon in (platform file). Qt's own
// answer on Windows is always yes; there the taskbar's notification area is looked for.
#pragma once

bool desktopHasTray();
