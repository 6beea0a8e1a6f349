// The version of the library these headers belong to, for checks at compile time:
//     #if TESMADIL_VERSION_NUMBER >= 10300   // 1.03 or newer
// (the build checks it against the project's version).
#pragma once

#define TESMADIL_VERSION_MAJOR 1
#define TESMADIL_VERSION_MINOR 3
// major * 10000 + minor * 100
#define TESMADIL_VERSION_NUMBER (TESMADIL_VERSION_MAJOR * 10000 + TESMADIL_VERSION_MINOR * 100)
#define TESMADIL_VERSION_STRING "1.03"
