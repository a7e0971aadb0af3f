// Sharing modes of the Windows runtime's _fsopen and _sopen_s.
#ifndef MARLIN_SDK_WIN32_SHARE_H
#define MARLIN_SDK_WIN32_SHARE_H

#define _SH_DENYRW 0x10  // deny read and write to every other open
#define _SH_DENYWR 0x20  // deny write
#define _SH_DENYRD 0x30  // deny read
#define _SH_DENYNO 0x40  // deny nothing

#endif  // MARLIN_SDK_WIN32_SHARE_H
